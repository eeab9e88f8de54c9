#pragma once
// Per-engine rendering settings: the scene lighting and the quality, so tests never share them.
#include "engine/core/Engine.h"
#include "platform/rendering.h"

namespace kv {

struct RenderState final : EngineService {
    Color ambientLight{0.42f, 0.45f, 0.50f, 1.0f};
    Ref<Light> sun;
    std::optional<Color> skyColor;
    int qualityLevel = 2;
    ShadowResolution shadowResolution = ShadowResolution::High;
    float shadowDistance = 80.0f;
    int antiAliasing = 2;
    int textureMipmapLimit = 0;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::ForceEnable;
    int vSyncCount = 1;
    int targetFrameRate = -1;
    std::vector<DebugLine> debugLines;  ///< added during frame `debugFrame`
    int debugFrame = -1;

    static RenderState& Get() { return Engine::Current().Service<RenderState>(); }
};

}  // namespace kv
