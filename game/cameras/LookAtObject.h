#pragma once
// Turns this object smoothly to face a target.
#include "platform/engine.h"

namespace kv {

class LookAtObject : public Component {
public:
    Ref<Transform> target;        ///< what it faces
    float rotationSpeed = 5.0f;   ///< share of the remaining turn per second

    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("target", &LookAtObject::target),
        InspectField("rotationSpeed", &LookAtObject::rotationSpeed));
};

}  // namespace kv
