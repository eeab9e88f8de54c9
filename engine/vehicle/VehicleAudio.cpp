/*
 * Turns the truck's motion into engine sound once per physics step: revs set the pitch and
 * throttle sets the volume. Awake looks up the body and the drivetrain that FixedUpdate reads.
 * Without a drivetrain, the pitch and volume last held still go to the source.
 */
#include "platform/vehicle_physics.h"

#include <algorithm>

namespace kv {

void VehicleAudio::Awake() {
    body_ = GetComponent<Rigidbody>();
    vehicle_ = GetComponent<VehicleController>();
}

void VehicleAudio::FixedUpdate() {
    // Taken once: the truck's body and drivetrain are made with it and stay for its life.
    Rigidbody* rb = body_;
    Speed = rb ? rb->velocity().magnitude() * 3.2f : 0.0f;
    if (VehicleController* vehicle = vehicle_) {
        float range = std::max(vehicle->maxRPM - vehicle->idleRPM, 1.0f);
        // With idle at 800 and a maximum of 2400, 1600 rpm gives 0.5, halfway from minPitch to
        // maxPitch.
        float rev = std::clamp((vehicle->engineRPM() - vehicle->idleRPM) / range, 0.0f, 1.0f);
        enginePitch = minPitch + (maxPitch - minPitch) * rev;
        engineVolume = 0.3f + 0.7f * std::clamp(vehicle->throttleInput, 0.0f, 1.0f);
    }
    if (engineSource) {
        engineSource->SetPitch(enginePitch);
        engineSource->SetVolume(engineVolume);
    }
}

void VehicleAudio::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
