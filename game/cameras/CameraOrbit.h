#pragma once
// Turns an object about its up axis as the mouse or pointer moves sideways.
#include "platform/engine.h"

namespace kv {

class CameraOrbit : public Component {
public:
    Ref<Transform> player;        ///< the object turned
    float rotationSpeed = 2.0f;   ///< degrees per unit of "Mouse X"

    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("player", &CameraOrbit::player),
        InspectField("rotationSpeed", &CameraOrbit::rotationSpeed));
};

}  // namespace kv
