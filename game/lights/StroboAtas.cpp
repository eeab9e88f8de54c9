/*
 * Loads the frames on waking and at each enable, which also restarts the reload and colour
 * repeats, since deactivation ends them.
 */
#include "game/lights/StroboAtas.h"

namespace kv {

namespace {
constexpr const char* kAtasFrames = "Strobo/StroboAtas";
}

void StroboAtas::Awake() {
    TakeMaterial();
    LoadFramesOrWarn(kAtasFrames);
}

void StroboAtas::OnEnable() {
    LoadFramesOrWarn(kAtasFrames);
    ShowFrame(0);
    StartCoroutine(Every(2.0f, [this] { LoadFrames(kAtasFrames); }));
    StartCoroutine(Every(0.2f, [this] { RandomColour(); }));
}

void StroboAtas::OnDisable() { ShowFrame(0); }

}  // namespace kv
