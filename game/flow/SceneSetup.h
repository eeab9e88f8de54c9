#pragma once
// Applies the stored far clipping distance to the main camera.
#include "platform/engine.h"
#include "platform/rendering.h"

namespace kv {

class SceneSetup : public Component {
public:
    Ref<Camera> mainCamera;
    float currentFarClip = 0.0f;

    void Awake() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("mainCamera", &SceneSetup::mainCamera),
        InspectField("currentFarClip", &SceneSetup::currentFarClip));
};

}  // namespace kv
