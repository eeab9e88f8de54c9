#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace kv {

namespace {
bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }
}  // namespace

void ControlBindings::Update() {
    Engine& engine = Engine::Current();
    const Keyboard& keys = Keyboard::Of(engine);
    const Gamepads& pads = Gamepads::Of(engine);
    held_.resize(bindings.size(), false);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ControlBinding& b = bindings[i];
        bool now = (b.key != KeyCode::None && b.key != KeyCode::Count && keys.held(b.key)) ||
                   (b.button && pads.heldOnAny(*b.button));
        if (now == held_[i]) continue;
        held_[i] = now;
        if (!now) {
            Release(i);
            continue;
        }
        Transform* t = transform()->Find(b.path);
        // A control that is not on screen now (another steering scheme, the walking controls) is
        // simply not there to press.
        if (!t || !Shown(t->gameObject())) continue;
        UiPointer::Press(t->gameObject(), kPointerBase + static_cast<int>(i));
    }
}

void ControlBindings::Release(std::size_t index) {
    Ref<EventSystem> events = EventSystem::current();
    int pointer = kPointerBase + static_cast<int>(index);
    if (!events || !events->IsPointerDown(pointer)) return;
    Transform* t = transform()->Find(bindings[index].path);
    if (t && Shown(t->gameObject())) {
        UiPointer::Release(t->gameObject(), pointer);
    } else if (events) {
        // The control went away while held: the press ends without a click.
        events->PointerLeave(pointer);
    }
}

void ControlBindings::OnDisable() {
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (held_[i]) {
            held_[i] = false;
            Release(i);
        }
}

void ControlBindings::Inspect(Inspector& inspector) {
    inspector.BeginList("bindings");
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ControlBinding& b = bindings[i];
        inspector.BeginObject("");
        inspector.Field("key", KeyName(b.key));
        inspector.Field("button", b.button ? static_cast<int>(*b.button) : -1);
        inspector.Field("path", b.path);
        inspector.Field("held", i < held_.size() && held_[i]);
        inspector.EndObject();
    }
    inspector.EndList();
}

}  // namespace kv
