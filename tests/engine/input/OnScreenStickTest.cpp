/*
 * Checks that a finger dragged on an on-screen stick becomes a pair of axis values, and that
 * letting go, hiding or destroying the stick brings them back to zero. The fixture builds two
 * sticks on a canvas, each writing to its own pair of axes. Touches are queued on the TouchScreen,
 * a Tick delivers them to the stick, and the result is read through Input::GetAxis like any other
 * axis.
 */
#include "engine/input/TouchScreen.h"
#include "platform/joystick.h"
#include "tests/engine/ui/UiFixture.h"

namespace kv {
namespace {

// A walk stick with its ring of radius 100 px centred at (300, 300), and a camera stick at
// (1500, 300).
class Sticks : public test::UiFixture {
protected:
    Sticks() {
        walk = MakeStick("Walk", {200, 200, 200, 200}, "HorizontalJoystick", "VerticalJoystick");
        camera = MakeStick("Camera", {1400, 200, 200, 200}, "Camera X", "Camera Y");
    }
    OnScreenStick* MakeStick(const std::string& name, Rect r, const char* h, const char* v) {
        auto* ring = MakeImage(name, root(), r);
        auto* knob = MakeRect("Knob", ring->transform(), {0, 0, 60, 60});
        // Anchors and pivot all sit in the middle, so an anchored position of zero is the ring's
        // centre and any other value is the knob's offset from it.
        knob->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        knob->SetPivot({0.5f, 0.5f});
        knob->SetAnchoredPosition(Vector2::zero);
        auto* stick = ring->gameObject()->AddComponent<OnScreenStick>();
        stick->horizontalAxis = h;
        stick->verticalAxis = v;
        stick->knob = knob;
        return stick;
    }
    // Runs a frame for each event, so a landing and the move after it are never merged into one
    // frame.
    void Touch(int finger, TouchPhase phase, Vector2 at) {
        TouchScreen::Of(engine).QueueTouch(finger, phase, at);
        engine.Tick();
    }
    static Vector2 Walk() { return {Input::GetAxis("HorizontalJoystick"), Input::GetAxis("VerticalJoystick")}; }
    static Vector2 Cam() { return {Input::GetAxis("Camera X"), Input::GetAxis("Camera Y")}; }

    OnScreenStick* walk;
    OnScreenStick* camera;
};

TEST_F(Sticks, ADragGivesTheOffsetOverTheRadiusWithItsSignsAndZeroOnRelease) {
    struct Case {
        const char* name;
        Vector2 to;        ///< where the finger moves after landing on the centre
        Vector2 expected;  ///< the walk axes
    };
    // The value is the finger's offset from (300, 300) over the radius of 100: y 250 gives -50 /
    // 100 = -0.5. For (500, 500) the offset (200, 200) is about 283 long and is shortened to
    // length 1, hence 0.7071 each. For (303, 302) the offset is about 3.6 px, small enough to
    // count as rest.
    const std::vector<Case> cases = {
        {"up", {300, 400}, {0, 1}},
        {"down half way", {300, 250}, {0, -0.5f}},
        {"right", {350, 300}, {0.5f, 0}},
        {"left, past the ring: clamped", {0, 300}, {-1, 0}},
        {"diagonal beyond the ring keeps the direction", {500, 500}, {0.70711f, 0.70711f}},
        {"a resting thumb reads 0", {303, 302}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Touch(0, TouchPhase::Began, {300, 300});
        Touch(0, TouchPhase::Moved, c.to);
        EXPECT_TRUE(walk->held());
        EXPECT_NEAR(Walk().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(Walk().y, c.expected.y, 1e-3f);
        EXPECT_EQ(Cam(), Vector2::zero);
        Touch(0, TouchPhase::Ended, c.to);
        // The finger lifts where it was dragged to, so the zero comes from the release and not
        // from its position.
        EXPECT_EQ(Walk(), Vector2::zero);
        EXPECT_EQ(walk->knob->anchoredPosition(), Vector2::zero);
    }
}

TEST_F(Sticks, TwoFingersHoldBothSticksAndHidingLetsGo) {
    Touch(0, TouchPhase::Began, {300, 300});
    Touch(1, TouchPhase::Began, {1500, 300});
    // Both moves are queued before one Tick, so a single frame carries both fingers: 80 / 100 =
    // 0.8 up on one stick, -60 / 100 = -0.6 on the other.
    TouchScreen::Of(engine).QueueTouch(0, TouchPhase::Moved, {300, 380});
    TouchScreen::Of(engine).QueueTouch(1, TouchPhase::Moved, {1440, 300});
    engine.Tick();
    EXPECT_NEAR(Walk().y, 0.8f, 1e-3f);
    EXPECT_NEAR(Cam().x, -0.6f, 1e-3f);
    EXPECT_NEAR(walk->knob->anchoredPosition().y, 80.0f, 1e-3f);  // the knob follows the finger

    walk->gameObject()->SetActive(false);  // the panel hidden while a finger is still down
    // Read without a Tick: hiding the stick has to clear its axes at once, since no further event
    // need reach it. The other stick keeps its value.
    EXPECT_EQ(Walk(), Vector2::zero);
    EXPECT_NEAR(Cam().x, -0.6f, 1e-3f);
    // Finger 1 is still down here, so destroying a held stick must clear its axes too.
    Object::DestroyImmediate(camera->gameObject());
    EXPECT_EQ(Cam(), Vector2::zero);
}

}  // namespace
}  // namespace kv
