#pragma once
// A headless engine with a full-screen canvas and an event system, and builders of interface
// elements placed in screen pixels (the canvas scale is 1 at the default 1920 x 1080 screen).
#include "engine/core/Engine.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

class UiFixture : public ::testing::Test {
public:
    UiFixture() {
        Log::SetEcho(false);
        logCursor = Log::Capture().Next();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<RectTransform>();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // The screen outlives the engine: leave it as the next test expects it.
    ~UiFixture() override {
        Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    bool Logged(std::string_view fragment) const { return Log::Capture().Contains(fragment, logCursor); }

    /// An element whose lower-left corner sits at (r.x, r.y) of its parent's rectangle.
    static RectTransform* MakeRect(const std::string& name, Transform* parent, Rect r) {
        auto* rt = GameObject::Create(name, parent)->AddComponent<RectTransform>();
        rt->SetAnchors(Vector2::zero, Vector2::zero);
        rt->SetPivot(Vector2::zero);
        rt->SetAnchoredPosition(r.position());
        rt->SetSizeDelta(r.size());
        return rt;
    }
    static Image* MakeImage(const std::string& name, Transform* parent, Rect r) {
        return MakeRect(name, parent, r)->gameObject()->AddComponent<Image>();
    }
    static Button* MakeButton(const std::string& name, Transform* parent, Rect r) {
        return MakeImage(name, parent, r)->gameObject()->AddComponent<Button>();
    }
    static PointerEventHub* MakeHub(const std::string& name, Transform* parent, Rect r) {
        return MakeImage(name, parent, r)->gameObject()->AddComponent<PointerEventHub>();
    }
    Transform* root() const { return canvasObject->transform(); }

    Engine engine;
    std::size_t logCursor = 0;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

/// Writes down every event a hub receives as "kind@x,y#pointer".
struct HubRecorder {
    std::vector<std::string> log;

    void Attach(PointerEventHub* hub, const std::string& prefix = "") {
        auto record = [this, prefix](const char* kind) {
            return [this, prefix, kind](PointerEventData& e) {
                log.push_back(prefix + kind + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                              std::to_string(static_cast<int>(e.position.y)) + "#" + std::to_string(e.pointerId));
            };
        };
        hub->onPointerDown.AddListener(record("down"));
        hub->onPointerUp.AddListener(record("up"));
        hub->onPointerClick.AddListener(record("click"));
        hub->onBeginDrag.AddListener(record("begin"));
        hub->onDrag.AddListener(record("drag"));
        hub->onEndDrag.AddListener(record("end"));
    }
    void AttachHover(PointerEventHub* hub, const std::string& prefix = "") {
        hub->onPointerEnter.AddListener([this, prefix](PointerEventData&) { log.push_back(prefix + "enter"); });
        hub->onPointerExit.AddListener([this, prefix](PointerEventData&) { log.push_back(prefix + "exit"); });
    }
};

}  // namespace kv::test
