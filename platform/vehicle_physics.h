#pragma once
// The vehicle-physics component of the player's truck. For now its sound part, which this
// game extends with the driver object and the speed figure; the drivetrain joins with physics.
#include "platform/engine.h"

namespace kv {

class VehicleAudio : public Component {
public:
    Ref<GameObject> Driver;  ///< the truck's driver character object
    float Speed = 0.0f;      ///< the speed figure: body speed in m/s x 3.2, each physics step

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
