/*
 * Each frame one decision, made from ground contact and speed, drives all four emitters alike.
 * Awake fills the references that are still empty; Update does nothing while either is missing.
 */
#include "game/vehicle/VehicleMud.h"

namespace kv {

void VehicleMud::Awake() {
    if (!vehicleController) vehicleController = GetComponent<VehicleController>();
    if (!rb) rb = GetComponent<Rigidbody>();
}

// Needs vehicleController to be set; both callers check it first.
bool VehicleMud::OnMud() const {
    for (const auto& wheel : vehicleController->wheels) {
        WheelHit hit;
        if (wheel && wheel->GetGroundHit(hit) && hit.collider && hit.collider->CompareTag("Mud")) return true;
    }
    return false;
}

void VehicleMud::Update() {
    if (!vehicleController || !rb) return;
    // With the default threshold of 10, spray starts above 3.125 m/s.
    bool spray = OnMud() && rb->velocity().magnitude() * 3.2f > SpeedThreshold;
    for (const auto& emitter : {MudFL, MudFR, MudRL, MudRR}) {
        if (!emitter) continue;
        // The isEmitting tests keep Play and Stop from being repeated on an emitter already in the
        // wanted state.
        if (spray && !emitter->isEmitting()) emitter->Play();
        if (!spray && emitter->isEmitting()) emitter->Stop();
    }
}

void VehicleMud::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("onMud", vehicleController ? OnMud() : false);
    bool spraying = false;
    for (const auto& emitter : {MudFL, MudFR, MudRL, MudRR}) spraying = spraying || (emitter && emitter->isEmitting());
    in.Field("spraying", spraying);
}

}  // namespace kv
