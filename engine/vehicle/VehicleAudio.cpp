#include "platform/vehicle_physics.h"

namespace kv {

void VehicleAudio::Inspect(Inspector& inspector) {
    inspector.Field("Driver", Driver);
    inspector.Field("Speed", Speed);
}

}  // namespace kv
