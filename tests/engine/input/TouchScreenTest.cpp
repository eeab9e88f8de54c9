/*
 * Exercises touch and mouse input from the queue to what game code reads. A test queues changes on
 * the screen, ticks the engine, then reads the frame's result through Input or, for the interface,
 * through the event system. Nothing queued shows before the next tick. A finger takes one change
 * per frame, so a later change waits for a later tick, except that moves in a row merge and a move
 * merges into the end that follows it.
 */
#include "engine/input/TouchScreen.h"

#include "tests/engine/ui/UiFixture.h"

namespace kv {
namespace {

class Touches : public test::UiFixture {
protected:
    TouchScreen& screen() { return TouchScreen::Of(engine); }
    // Expected times are written as multiples of this, so they hold for whatever frame length the
    // fixture sets.
    float frame() const { return static_cast<float>(engine.frameDelta()); }
};

TEST_F(Touches, PhasesDeltasAndTimeSinceTheLastChange) {
    screen().QueueTouch(0, TouchPhase::Began, {100, 100});
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 100));
    EXPECT_EQ(t.deltaPosition, Vector2::zero);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.0f);

    // With nothing queued the finger turns Stationary, and deltaTime keeps growing from the last
    // change: two idle frames give 2 * frame().
    engine.TickFrames(2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, 2 * frame(), 1e-5);

    screen().QueueTouch(0, TouchPhase::Moved, {104, 110});
    screen().QueueTouch(0, TouchPhase::Moved, {110, 130});  // two moves in one frame add up
    engine.Tick();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(110, 130));
    // Measured from the last shown position, not from the first queued move: (110,130) - (100,100)
    // = (10,30).
    EXPECT_EQ(t.deltaPosition, Vector2(10, 30));
    EXPECT_NEAR(t.deltaTime, 3 * frame(), 1e-5);  // since it began

    screen().QueueTouch(0, TouchPhase::Moved, {120, 130});
    engine.Tick();
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, frame(), 1e-5);  // since the previous move
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));

    screen().QueueTouch(0, TouchPhase::Ended, {120, 130});
    engine.Tick();
    // An ended touch is still listed for the one frame that shows its end; the tick after that
    // drops it.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    engine.Tick();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Touches, ATapWithinOneFrameStillShowsItsBeginningAndItsEnd) {
    screen().QueueTouch(3, TouchPhase::Began, {50, 60});
    screen().QueueTouch(3, TouchPhase::Moved, {55, 60});
    screen().QueueTouch(3, TouchPhase::Ended, {55, 60});
    std::vector<TouchPhase> seen;
    // One tick more than the tap needs: the beginning and the end take a frame each, and the third
    // would reveal a leftover touch or a separate Moved.
    for (int i = 0; i < 3; ++i) {
        engine.Tick();
        for (const Touch& t : Input::touches()) seen.push_back(t.phase);
    }
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST_F(Touches, CancelingEverythingKeepsTheOrderOfWhatCameBeforeAndAfter) {
    screen().QueueTouch(0, TouchPhase::Began, {10, 10});
    screen().QueueCancelAll();                            // waits: finger 0 already changed
    screen().QueueTouch(1, TouchPhase::Began, {20, 20});  // came after the cancel: not canceled by it
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    // The cancel and finger 1's beginning land in the same frame, because they concern different
    // fingers.
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    // With finger 0 gone, index 0 now means finger 1.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(Touches, FingersKeepTheirOrderAndIdsAndStrayChangesAreRefused) {
    screen().QueueTouch(1, TouchPhase::Began, {10, 10});
    screen().QueueTouch(0, TouchPhase::Began, {20, 20});
    screen().QueueTouch(5, TouchPhase::Moved, {1, 1});  // never went down
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 2);
    // GetTouch takes an index in the order the fingers went down, not a finger id, so finger 1
    // comes first here.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_TRUE(Logged("touch 5 Moved while it is not down"));
    screen().QueueTouch(1, TouchPhase::Began, {30, 30});  // already down
    engine.Tick();
    EXPECT_TRUE(Logged("touch 1 began while it is down"));
    // The refused second beginning leaves the running touch as it was, still at (10,10) and not at
    // (30,30).
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 10));
}

TEST_F(Touches, TheMouseIsTouchZeroOnlyWhileItsLeftButtonIsHeld) {
    screen().QueueMouseMove({200, 300});
    engine.Tick();
    // The step from (200,300) to (230,280) is (30,-20), which the axes report at a tenth per
    // pixel: 3 and -2.
    screen().QueueMouseMove({230, 280});
    engine.Tick();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector3(230, 280, 0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);

    screen().QueueMouseButton(1, true, {230, 280});  // the right button is no touch
    engine.Tick();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0);

    screen().QueueMouseButton(0, true, {230, 280});
    screen().QueueMouseMove({240, 280});  // lands a frame later, after the press
    engine.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    engine.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    screen().QueueMouseButton(0, false, {240, 280});
    engine.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    engine.Tick();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // no movement this frame

    EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 0.0f);
    // A second query of the same unknown axis; the count below shows that the warning is logged
    // once, not per call.
    Input::GetAxis("Throttle");
    int warnings = 0;
    for (const auto& line : Log::Capture().Since(logCursor))
        if (line.text.find("unknown axis 'Throttle'") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(Touches, TouchesAndTheMouseReachTheInterfaceAsPointers) {
    test::HubRecorder rec;
    rec.Attach(MakeHub("Pad", root(), {100, 100, 200, 200}));
    auto* button = MakeButton("Go", root(), {400, 100, 100, 100});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // All three changes fit in two frames. The second one carries both the move and the lift, so
    // begin and drag are sent at (190,150) before up. The click still follows the 40 pixel drag
    // because the finger is over the same object.
    screen().QueueTouch(2, TouchPhase::Began, {150, 150});
    screen().QueueTouch(2, TouchPhase::Moved, {190, 150});
    screen().QueueTouch(2, TouchPhase::Ended, {190, 150});
    engine.TickFrames(3);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@150,150#2", "begin@190,150#2", "drag@190,150#2",
                                                  "up@190,150#2", "click@190,150#2", "end@190,150#2"}));
    EXPECT_EQ(events->pointerData(2), nullptr);  // a lifted finger is forgotten

    screen().QueueMouseMove({450, 150});
    engine.Tick();
    // A mouse with no button held is no touch, yet it has pointer data under id 0.
    EXPECT_EQ(events->pointerData(0)->pointerEnter.get(), button->gameObject());  // hover
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    screen().QueueMouseButton(0, true, {450, 150});
    screen().QueueMouseButton(0, false, {450, 150});
    // Press and release are separate changes of one button, so the click needs two frames.
    engine.TickFrames(2);
    EXPECT_EQ(clicks, 1);
    // Leaving the window drops the mouse's pointer data, as lifting does for a finger.
    screen().QueueMouseLeave();
    engine.Tick();
    EXPECT_EQ(events->pointerData(0), nullptr);
}

}  // namespace
}  // namespace kv
