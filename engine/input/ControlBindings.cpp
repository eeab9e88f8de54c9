#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "platform/input.h"
#include "platform/ui.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {
constexpr float kTurnRadius = 0.8f;  // of the control's half size: well outside a wheel's dead zone

GameObject* Shown(Transform* t) { return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr; }

// True when a finger at `point` would land on `control` (or inside it), not on something over it.
bool Reaches(const GameObject* control, Vector2 point) {
    auto hits = EventSystem::RaycastAll(point);
    for (const Transform* t = hits.empty() ? nullptr : hits.front().gameObject->transform(); t; t = t->parent())
        if (t->gameObject() == control) return true;
    return false;
}
}  // namespace

Vector2 ControlBindings::TurnPoint(const RectTransform& control, float degrees) {
    Rect r = control.ScreenRect();
    float radius = kTurnRadius * 0.5f * std::min(r.width, r.height);
    float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return r.center() + Vector2{std::sin(a), std::cos(a)} * radius;
}

void ControlBindings::Update() {
    Engine& engine = Engine::Current();
    const Keyboard& keys = Keyboard::Of(engine);
    const Gamepads& pads = Gamepads::Of(engine);
    state_.resize(bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ControlBinding& b = bindings[i];
        Held& h = state_[i];
        bool now = (b.key != KeyCode::None && b.key != KeyCode::Count && keys.held(b.key)) ||
                   (b.button && pads.heldOnAny(*b.button));
        Ref<EventSystem> events = EventSystem::current();
        int pointer = kPointerBase + static_cast<int>(i);
        if (now != h.held) {
            h.held = now;
            if (now) Press(i);
            else Release(i);
        } else if (now && events && !events->IsPointerDown(pointer)) {
            // Held while its control was hidden or covered (the loading screen, a dialog): the
            // press lands as soon as the control can take it.
            Press(i);
        } else if (now && h.turning) {
            if (!h.control || !events || !events->IsPointerDown(pointer)) continue;
            h.degrees += b.turn * Time::deltaTime();
            events->PointerMove(pointer, TurnPoint(*h.control, h.degrees));
        }
    }
}

void ControlBindings::Press(std::size_t index) {
    const ControlBinding& b = bindings[index];
    Held& h = state_[index];
    h.turning = false;
    // A control that is not on screen now (another steering scheme, the walking controls) is
    // simply not there to press.
    GameObject* target = Shown(transform()->Find(b.path));
    if (!target) return;
    int pointer = kPointerBase + static_cast<int>(index);
    // A covered control is not pressed (nor what covers it); Update tries again while held.
    if (b.turn == 0.0f) {
        std::optional<Vector2> at = UiPointer::TapPoint(target);
        if (at && Reaches(target, *at)) UiPointer::Press(target, pointer);
        return;
    }
    Ref<EventSystem> events = EventSystem::current();
    h.control = target->GetComponent<RectTransform>();
    if (!events || !h.control || !Reaches(target, TurnPoint(*h.control, 0.0f))) return;
    h.degrees = 0.0f;
    h.turning = true;
    events->PointerDown(pointer, TurnPoint(*h.control, 0.0f));
}

void ControlBindings::Release(std::size_t index) {
    Held& h = state_[index];
    Ref<EventSystem> events = EventSystem::current();
    int pointer = kPointerBase + static_cast<int>(index);
    bool turning = h.turning;
    h.turning = false;
    if (!events || !events->IsPointerDown(pointer)) return;
    GameObject* target = Shown(transform()->Find(bindings[index].path));
    if (target && turning && h.control) {
        events->PointerUp(pointer, TurnPoint(*h.control, h.degrees));
        if (events) events->PointerLeave(pointer);
    } else if (target && !turning) {
        UiPointer::Release(target, pointer);
    } else {
        // The control went away while held: the press ends without a click.
        events->PointerLeave(pointer);
    }
}

void ControlBindings::OnDisable() {
    for (std::size_t i = 0; i < state_.size(); ++i)
        if (state_[i].held) {
            state_[i].held = false;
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
        inspector.Field("turn", b.turn);
        inspector.Field("held", i < state_.size() && state_[i].held);
        inspector.EndObject();
    }
    inspector.EndList();
}

}  // namespace kv
