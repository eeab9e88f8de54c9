#pragma once
// Circles this object around a target about the world's up axis as the mouse moves sideways.
#include "platform/engine.h"

namespace kv {

class MouseOrbit : public Component {
public:
    Ref<Transform> target;        ///< what it circles
    float rotationSpeed = 2.0f;   ///< degrees per unit of "Mouse X"

    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("target", &MouseOrbit::target),
        InspectField("rotationSpeed", &MouseOrbit::rotationSpeed));
};

}  // namespace kv
