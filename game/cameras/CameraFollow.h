#pragma once
// A general follow camera: eases toward a point behind and above its target and looks at it.
#include "platform/engine.h"

namespace kv {

class CameraFollow : public Component {
public:
    Ref<Transform> target;     ///< what it follows
    float distance = 5.0f;     ///< behind the target, metres
    float height = 3.0f;       ///< above the target, metres
    float smoothSpeed = 5.0f;  ///< share of the remaining way per second

    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("target", &CameraFollow::target),
        InspectField("distance", &CameraFollow::distance),
        InspectField("height", &CameraFollow::height),
        InspectField("smoothSpeed", &CameraFollow::smoothSpeed));
};

}  // namespace kv
