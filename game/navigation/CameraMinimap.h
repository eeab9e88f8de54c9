#pragma once
// The minimap camera: above and behind the player's truck, looking down at 55 degrees along the
// truck's heading. It moves after everything else of the frame, so it shows where the truck ended.
#include "platform/engine.h"

namespace kv {

class CameraMinimap : public Component {
public:
    Ref<GameObject> Player;             ///< the player's truck
    float height = 30.0f;               ///< above the truck, metres
    static constexpr float kBehind = 15.0f;  ///< behind the truck, metres
    static constexpr float kPitch = 55.0f;   ///< looking down, degrees

    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Player", &CameraMinimap::Player),
        InspectField("height", &CameraMinimap::height));
};

}  // namespace kv
