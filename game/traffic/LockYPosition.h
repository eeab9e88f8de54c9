#pragma once
// Keeps a body from sinking below a set height: each physics step it is lifted back to `minY`.
#include "platform/engine.h"

namespace kv {

class Rigidbody;

class LockYPosition : public Component {
public:
    float minY = 0.0f;       ///< m, the lowest height allowed
    bool autoAdjust = true;  ///< lift the body when it is lower
    Ref<Rigidbody> rb;       ///< the object's body, taken on creation; may be missing

    void Awake() override;
    void FixedUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("minY", &LockYPosition::minY),
        InspectField("autoAdjust", &LockYPosition::autoAdjust));
};

}  // namespace kv
