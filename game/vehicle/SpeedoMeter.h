#pragma once
// The speed and rev needles of the driving screen.
#include "platform/vehicle_physics.h"

namespace kv {

class SpeedoMeter : public Component {
public:
    Ref<GameObject> player;
    Ref<GameObject> needleRPM;
    Ref<GameObject> needleSpeed;
    float currentSpeed = 0.0f;
    float maxSpeed = 250.0f;
    Ref<VehicleController> vehicleController;
    float maxRPM = 10000.0f;
    float startAngle = 520.0f;
    float endAngle = 100.0f;
    float currentRPM = 0.0f;
    float angle = 0.0f, prevAngle = 0.0f;
    float percent = 0.0f;
    float percentSpeed = 0.0f;
    float anglespeed = 0.0f;
    float startAngleSpeed = 505.0f;
    float endAngleSpeed = 100.0f;

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
