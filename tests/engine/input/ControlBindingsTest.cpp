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
        wheel = MakeHub("Wheel", panel->transform(), {100, 100, 400, 400});
        wheelRec.Attach(wheel);
        bindings->bindings = {{KeyCode::W, GamepadButton::RightShoulder, "Panel/Gas"},
                              {KeyCode::H, std::nullopt, "Panel/Horn"},
                              {KeyCode::M, std::nullopt, "Panel/Nowhere"},
                              {KeyCode::D, std::nullopt, "Panel/Wheel", 180.0f}};
    }
    Keyboard& keys() { return Keyboard::Of(engine); }

    GameObject* panel;
    PointerEventHub* pedal;
    Button* horn;
    ControlBindings* bindings;
    PointerEventHub* wheel;
    test::HubRecorder rec, wheelRec;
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

TEST_F(Bindings, AKeyHeldWhileItsControlIsCoveredPressesItOnceUncovered) {
    // A loading screen over the pedal when W goes down: the press waits for the pedal.
    auto* cover = MakeImage("Cover", root(), {1500, 0, 400, 500});
    keys().QueueDown(KeyCode::W);
    engine.TickFrames(3);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_FALSE(events->IsPointerDown(ControlBindings::kPointerBase));
    Object::DestroyImmediate(cover->gameObject());
    engine.TickFrames(3);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@1700,250#100"}));
    keys().QueueUp(KeyCode::W);
    engine.Tick();
}

TEST_F(Bindings, ATurningKeyCirclesTheWheelCentreWhileHeld) {
    const int pointer = ControlBindings::kPointerBase + 3;
    keys().QueueDown(KeyCode::D);
    engine.Tick();
    // The wheel's centre is (300, 300); the finger circles it at 0.8 of its half size.
    EXPECT_EQ(wheelRec.log, (std::vector<std::string>{"down@300,460#103"}));
    engine.TickFrames(30);  // half a second at 180 degrees per second: a quarter turn clockwise
    const PointerEventData* d = events->pointerData(pointer);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->position.x, 460.0f, 0.01f);
    EXPECT_NEAR(d->position.y, 300.0f, 0.01f);
    EXPECT_TRUE(d->dragging);
    keys().QueueUp(KeyCode::D);
    engine.Tick();
    EXPECT_EQ(wheelRec.log.back().rfind("end@", 0), 0u);
    EXPECT_EQ(std::count_if(wheelRec.log.begin(), wheelRec.log.end(),
                            [](const std::string& e) { return e.rfind("drag@", 0) == 0; }),
              29);  // from the second step on: the first is inside the drag threshold
    EXPECT_EQ(events->pointerData(pointer), nullptr);
}

}  // namespace
}  // namespace kv
