#pragma once
// Rendering as the game logic sees it. Cameras for now; meshes, materials and textures join
// with the renderer.
#include "platform/engine.h"

namespace kv {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;     ///< vertical, degrees
    float nearClipPlane = 0.3f;    ///< metres
    float farClipPlane = 1000.0f;  ///< metres
    float depth = 0.0f;            ///< cameras draw in rising depth order

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
