#pragma once
// The speed and rev needles of the driving screen.
#include "platform/vehicle_physics.h"

namespace kv {

class SpeedoMeter : public Component {
public:
    // Set in the scene.
    Ref<GameObject> needleRPM;    ///< turned about z to show the revs
    Ref<GameObject> needleSpeed;  ///< turned about z to show the speed
    float maxSpeed = 250.0f;         ///< the speed figure at the end of the dial (m/s x 2.7)
    float maxRPM = 10000.0f;         ///< rpm at the end of the rev dial
    float startAngle = 520.0f;       ///< rev needle at 0 rpm, degrees about z
    float endAngle = 100.0f;         ///< rev needle at maxRPM, degrees about z
    float startAngleSpeed = 505.0f;  ///< speed needle at a standstill, degrees about z
    float endAngleSpeed = 100.0f;    ///< speed needle at maxSpeed, degrees about z

    // Found at start, and what the needles show now.
    Ref<GameObject> player;                  ///< the player's truck (offline)
    Ref<VehicleController> vehicleController;  ///< on the player's truck
    float currentSpeed = 0.0f;  ///< the speed figure: |forward speed in m/s| x 2.7
    float currentRPM = 0.0f;    ///< rpm the rev needle follows: the engine's, read each frame
    float angle = 0.0f, prevAngle = 0.0f;  ///< the rev needle now and a frame ago, degrees about z
    float percent = 0.0f;       ///< currentRPM / maxRPM, 0..1
    float percentSpeed = 0.0f;  ///< currentSpeed / maxSpeed, 0..1
    float anglespeed = 0.0f;    ///< the speed needle now, degrees about z

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("maxSpeed", &SpeedoMeter::maxSpeed),
        InspectField("player", &SpeedoMeter::player),
        InspectField("currentSpeed", &SpeedoMeter::currentSpeed),
        InspectField("currentRPM", &SpeedoMeter::currentRPM),
        InspectField("angle", &SpeedoMeter::angle),
        InspectField("percentSpeed", &SpeedoMeter::percentSpeed),
        InspectField("anglespeed", &SpeedoMeter::anglespeed),
        InspectField("needleRPM", &SpeedoMeter::needleRPM),
        InspectField("needleSpeed", &SpeedoMeter::needleSpeed),
        InspectField("maxRPM", &SpeedoMeter::maxRPM),
        InspectField("startAngle", &SpeedoMeter::startAngle),
        InspectField("endAngle", &SpeedoMeter::endAngle),
        InspectField("startAngleSpeed", &SpeedoMeter::startAngleSpeed),
        InspectField("endAngleSpeed", &SpeedoMeter::endAngleSpeed),
        InspectField("vehicleController", &SpeedoMeter::vehicleController),
        InspectField("prevAngle", &SpeedoMeter::prevAngle),
        InspectField("percent", &SpeedoMeter::percent));
};

}  // namespace kv
