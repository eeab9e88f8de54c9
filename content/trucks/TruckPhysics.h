#pragma once
// The physical truck: body, colliders, the six wheel collider objects and the vehicle physics.
#include "platform/vehicle_physics.h"

namespace kv {

/// Adds the rigid body, the cab and box colliders, "WheelFL_Colliders" ... "WheelRR2_Colliders"
/// and the vehicle-physics component to a truck root whose origin sits on the ground. Without
/// `tandem` the rear pair stands on one axle between the two, RL2/RR2 as its inner twin tyres.
VehicleController* AddTruckPhysics(GameObject* root, bool tandem = true);

}  // namespace kv
