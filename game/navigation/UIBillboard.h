#pragma once
// A label in the world that always faces the main camera, optionally growing with its distance
// so it reads the same size on screen.
#include "platform/engine.h"

namespace kv {

class UIBillboard : public Component {
public:
    bool scaleWithDistance = false;  ///< grow with the distance from the camera
    float scaleMultiplier = 1.0f;    ///< scale per 100 m of distance
    Ref<Transform> cameraTransform;  ///< the main camera's, taken when created
    float size = 0.0f;               ///< the last camera distance, metres

    void Awake() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("scaleWithDistance", &UIBillboard::scaleWithDistance),
        InspectField("scaleMultiplier", &UIBillboard::scaleMultiplier),
        InspectField("size", &UIBillboard::size),
        InspectField("cameraTransform", &UIBillboard::cameraTransform));
};

}  // namespace kv
