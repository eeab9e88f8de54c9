/*
 * Turns the needles of two dials from the truck's engine and road speed. Start finds the truck in
 * the offline mode, and Update does nothing without one. Each reading becomes a share of its
 * dial's maximum, clamped to 0..1, and then an angle between the dial's two ends.
 */
#include "game/vehicle/SpeedoMeter.h"

#include "game/common/GameMode.h"

#include <cmath>

namespace kv {

void SpeedoMeter::Start() {
    angle = startAngle;
    if (CurrentGameMode() == GameMode::Offline) {
        player = GameObject::FindWithTag("Player");
        if (player) vehicleController = player->GetComponent<VehicleController>();
    }
}

void SpeedoMeter::Update() {
    if (!player) return;
    prevAngle = angle;
    // The engine's own figure: a set value would leave the needle on 0 whatever the truck does.
    if (vehicleController) currentRPM = vehicleController->engineRPM();
    percent = Mathf::Clamp(currentRPM / maxRPM, 0.0f, 1.0f);
    float target = startAngle + percent * (endAngle - startAngle);
    // Closes a fifth of the gap each frame: from 0 toward 100 the needle goes to 20, then 36.
    angle = target + (angle - target) * 0.8f;
    if (needleRPM) needleRPM->transform()->SetLocalEulerAngles({0, 0, angle});

    float speed = vehicleController ? vehicleController->speed() : 0.0f;
    // The sign is dropped so reversing also moves the needle up: -10 shows as 27.
    currentSpeed = std::fabs(speed * 2.7f);
    percentSpeed = Mathf::Clamp(currentSpeed / maxSpeed, 0.0f, 1.0f);
    anglespeed = startAngleSpeed + (endAngleSpeed - startAngleSpeed) * percentSpeed;
    if (needleSpeed) needleSpeed->transform()->SetLocalEulerAngles({0, 0, anglespeed});
}

void SpeedoMeter::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
