/*
 * Turns the head in fixed steps, one per frame, inside coroutines, so a button handler only starts
 * a turn and does not wait for its end.
 */
#include "game/cameras/CameraRotate.h"

#include <cmath>

namespace kv {

// Makes the 0..360 reading signed: 350 becomes -10.
float CameraRotate::HeadYaw() const { return Mathf::DeltaAngle(0.0f, transform()->localEulerAngles().y); }

Sequence CameraRotate::Turn(float step) {
    isRotating = true;
    for (int i = 0; i < kSteps; ++i) {
        transform()->Rotate({0, step, 0});
        co_await NextFrame();
    }
    isRotating = false;
}

Sequence CameraRotate::TurnBack(float step) {
    isRotating = true;
    for (int i = 0; i < kSteps; ++i) {
        // Tested before each step, so a head already ahead does not move. Dropping the fraction
        // makes a yaw of 0.9 or -0.9 count as ahead.
        if (std::trunc(HeadYaw()) == 0.0f) break;
        transform()->Rotate({0, step, 0});
        co_await NextFrame();
    }
    isRotating = false;
}

void CameraRotate::KeKanan() { StartCoroutine(Turn(kStep)); }
void CameraRotate::NoKanan() { StartCoroutine(TurnBack(-kStep)); }
void CameraRotate::KeKiri() { StartCoroutine(Turn(-kStep)); }
void CameraRotate::NoKiri() { StartCoroutine(TurnBack(kStep)); }

void CameraRotate::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("headYaw", HeadYaw());
    in.Bind("KeKanan", this, &CameraRotate::KeKanan);
    in.Bind("NoKanan", this, &CameraRotate::NoKanan);
    in.Bind("KeKiri", this, &CameraRotate::KeKiri);
    in.Bind("NoKiri", this, &CameraRotate::NoKiri);
}

}  // namespace kv
