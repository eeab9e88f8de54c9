#pragma once
// Mirrors its camera's image left to right: each frame, before the camera draws, its matrices go
// back to the defaults and the projection is flipped in x; the faces it culls swap for its draw
// only, so the mirrored faces still show.
#include "platform/engine.h"
#include "platform/rendering.h"

namespace kv {

class CamInvert final : public Component {
public:
    Ref<Camera> cam;  ///< the camera on this object, taken at start

    void Start() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
