// The keyboard drives through the same on-screen controls a finger presses.
#include "engine/input/Keyboard.h"
#include "game/vehicle/GameInput.h"
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

class DrivingKeys : public test::GameFixture {
protected:
    // The key is down for the whole run. The two frames after the release let it reach GameInput,
    // so a caller can read the amounts as soon as this returns.
    void Hold(KeyCode key, double seconds) {
        Keyboard::Of(*engine).QueueDown(key);
        engine->RunFor(seconds);
        Keyboard::Of(*engine).QueueUp(key);
        engine->TickFrames(2);
    }
};

TEST_F(DrivingKeys, ThrottleBrakeAndHandbrakeKeysPressTheirPedals) {
    OpenPlay("Offline");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    const Vector3 start = truck->transform()->position();

    // A queued key takes effect only as frames run, so each amount is read after a run or a tick.
    // W is held for three seconds, not two frames, because the truck must also cover more than 3
    // m.
    Keyboard::Of(*engine).QueueDown(KeyCode::W);
    engine->RunFor(3.0);
    EXPECT_FLOAT_EQ(GameInput::accelAmount, 1.0f) << "W holds the throttle pedal";
    Keyboard::Of(*engine).QueueUp(KeyCode::W);
    engine->TickFrames(2);
    EXPECT_FLOAT_EQ(GameInput::accelAmount, 0.0f);
    EXPECT_GT((truck->transform()->position() - start).magnitude(), 3.0f) << "the truck moved";

    Keyboard::Of(*engine).QueueDown(KeyCode::S);
    engine->TickFrames(2);
    EXPECT_FLOAT_EQ(GameInput::brakeAmount, 1.0f) << "S holds the brake pedal";
    Keyboard::Of(*engine).QueueUp(KeyCode::S);
    engine->TickFrames(2);
    EXPECT_FLOAT_EQ(GameInput::brakeAmount, 0.0f);

    // The starting value is remembered instead of assumed, so the test holds whether the handbrake
    // starts on or off.
    const float before = GameInput::handbrakeAmount;
    Hold(KeyCode::Space, 0.1);
    const float engaged = GameInput::handbrakeAmount;
    EXPECT_NE(engaged, before) << "a tap of Space toggles the handbrake";
    Hold(KeyCode::Space, 0.1);
    EXPECT_EQ(GameInput::handbrakeAmount, before) << "and the next tap toggles it back";
}

}  // namespace
}  // namespace kv
