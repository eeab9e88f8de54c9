/*
 * Sends touches and arrow keys through the console and follows them into the interface. Raw
 * touches are read back from Input and tap a menu button, while arrow keys press the on-screen
 * driving controls, in one test as a pointer of the event system. Accepted commands print nothing,
 * so those checks read the engine's state. Each test starts the game itself, because some need the
 * menu and others the play scene.
 */
#include "tests/support/GameFixture.h"

#include "platform/input.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kv {
namespace {

using nlohmann::json;

class ConsoleTouch : public test::GameFixture {
};

TEST_F(ConsoleTouch, RawTouchesLandAsTouchesAndTapTheInterface) {
    BootAndWait();
    Vector2 play = *UiPointer::TapPoint(At("CanvasMenu/HomePanel/ButtonPlay"));
    std::ostringstream script;
    script << "touch 1 down " << play.x << " " << play.y << "\n";
    EXPECT_TRUE(RunScript(script.str()).empty());
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The finger slides 4 along x, which the next frame's delta shows as (4, 0). The slide is
    // small enough that lifting there still counts as a click on the button.
    RunScript("touch 1 move " + std::to_string(play.x + 4) + " " + std::to_string(play.y));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 0));
    RunScript("touch 1 up " + std::to_string(play.x + 4) + " " + std::to_string(play.y));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Prefs().GetString("GameType"), "Offline");  // the tap clicked Play
}

TEST_F(ConsoleTouch, BadTouchCommandsAreErrors) {
    Boot();
    // The first four lines fail for a missing y, a negative finger id, an unknown action and an x
    // that is no number. The fifth is well formed, so it gets no reply, only a log line.
    auto out = RunScript("touch 0 down 10\ntouch -1 down 1 1\ntouch 0 press 1 1\ntouch 0 down x 1\ntouch 0 up 1 1\n");
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(out[i]["line"], static_cast<int>(i) + 1);
    EXPECT_TRUE(Logged("touch 0 Ended while it is not down"));  // a lift with no press: logged, no touch
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(ConsoleTouch, ArrowKeysPressTheOnScreenArrowsOfTheArrowScheme) {
    // The preference is stored before the scene opens, so that the play scene comes up with the
    // Arrows group active.
    Prefs().SetString("Controller", "Arrow");
    OpenPlay("Offline");
    engine->Tick();
    auto* arrow = Get<Button>("CanvasOffline/PanelKontrol/Arrows/ArrowLeft");
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/Arrows"));
    RunScript("keydown Left");
    EXPECT_EQ(arrow->currentSelectionState(), Selectable::SelectionState::Pressed);
    RunScript("keyup Left");
    EXPECT_NE(arrow->currentSelectionState(), Selectable::SelectionState::Pressed);
}

TEST_F(ConsoleTouch, ArrowKeysTurnTheSteeringWheelOfTheDefaultScheme) {
    OpenPlay("Offline");
    engine->Tick();
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/SteeringWheel"));
    // The ten frames give the finger time to travel along the wheel; the position check below
    // compares it with the point where it was pressed.
    RunScript("keydown Right\nframes 10");
    Ref<EventSystem> events = EventSystem::current();
    const PointerEventData* finger = nullptr;
    for (int id = ControlBindings::kPointerBase; id < ControlBindings::kPointerBase + 20; ++id)
        if (events->IsPointerDown(id)) finger = events->pointerData(id);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->rawPointerPress.get(), At("CanvasOffline/PanelKontrol/SteeringWheel"));
    EXPECT_GT(finger->position.x, finger->pressPosition.x);  // circling clockwise from the top
    RunScript("keyup Right");
    // Letting the key go must also lift its finger, so none of the 20 ids may still be down.
    for (int id = ControlBindings::kPointerBase; id < ControlBindings::kPointerBase + 20; ++id)
        EXPECT_FALSE(events->IsPointerDown(id));
}

}  // namespace
}  // namespace kv
