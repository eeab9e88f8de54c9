#include "engine/input/Gamepads.h"
#include "engine/input/Keyboard.h"
#include "tests/engine/ui/UiFixture.h"

namespace kv {
namespace {

// A throttle pedal and a horn button, bound to keys and a controller button as the driving
// controls are.
class Bindings : public test::UiFixture {
protected:
    Bindings() {
        panel = MakeRect("Panel", root(), {0, 0, 1920, 1080})->gameObject();
        pedal = MakeHub("Gas", panel->transform(), {1600, 100, 200, 300});
        rec.Attach(pedal);
        horn = MakeButton("Horn", panel->transform(), {1000, 100, 150, 150});
        horn->onClick.AddListener([this] { ++honks; });
        bindings = canvasObject->AddComponent<ControlBindings>();
        bindings->bindings = {{KeyCode::W, GamepadButton::RightShoulder, "Panel/Gas"},
                              {KeyCode::H, std::nullopt, "Panel/Horn"},
                              {KeyCode::M, std::nullopt, "Panel/Nowhere"}};
    }
    Keyboard& keys() { return Keyboard::Of(engine); }

    GameObject* panel;
    PointerEventHub* pedal;
    Button* horn;
    ControlBindings* bindings;
    test::HubRecorder rec;
    int honks = 0;
};

TEST_F(Bindings, AKeyHoldsTheControlDownThroughTheEventSystemAndLetsGo) {
    keys().QueueDown(KeyCode::W);
    engine.Tick();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@1700,250#100"}));
    EXPECT_TRUE(events->IsPointerDown(ControlBindings::kPointerBase));
    engine.TickFrames(5);  // held: nothing more
    EXPECT_EQ(rec.log.size(), 1u);
    keys().QueueUp(KeyCode::W);
    engine.Tick();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@1700,250#100", "up@1700,250#100", "click@1700,250#100"}));
    EXPECT_EQ(events->pointerData(ControlBindings::kPointerBase), nullptr);

    keys().QueueDown(KeyCode::H);
    keys().QueueUp(KeyCode::H);
    engine.TickFrames(2);
    EXPECT_EQ(honks, 1);
}

TEST_F(Bindings, KeyAndControllerButtonShareOnePressUntilBothLetGo) {
    auto& pads = Gamepads::Of(engine);
    int pad = pads.Connect();
    keys().QueueDown(KeyCode::W);
    pads.QueueButton(pad, GamepadButton::RightShoulder, true);
    engine.Tick();
    keys().QueueUp(KeyCode::W);
    engine.Tick();
    EXPECT_EQ(rec.log.size(), 1u);  // still held by the button
    pads.QueueButton(pad, GamepadButton::RightShoulder, false);
    engine.Tick();
    EXPECT_EQ(rec.log.size(), 3u);
}

TEST_F(Bindings, HiddenOrCoveredControlsDoNotReactAndAControlThatGoesAwayIsLetGo) {
    panel->SetActive(false);
    keys().QueueDown(KeyCode::W);
    keys().QueueDown(KeyCode::M);  // bound to nothing that exists
    engine.Tick();
    EXPECT_TRUE(rec.log.empty());
    keys().QueueUp(KeyCode::W);
    keys().QueueUp(KeyCode::M);
    engine.Tick();

    panel->SetActive(true);
    auto* cover = MakeImage("Cover", root(), {1000, 100, 150, 150});
    keys().QueueDown(KeyCode::H);
    keys().QueueUp(KeyCode::H);
    engine.TickFrames(2);
    EXPECT_EQ(honks, 0);
    Object::DestroyImmediate(cover->gameObject());

    keys().QueueDown(KeyCode::W);
    engine.Tick();
    panel->SetActive(false);  // the driver got out: the pedal is gone while held
    keys().QueueUp(KeyCode::W);
    engine.Tick();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@1700,250#100"}));  // no release click
    EXPECT_EQ(events->pointerData(ControlBindings::kPointerBase), nullptr);
}

}  // namespace
}  // namespace kv
