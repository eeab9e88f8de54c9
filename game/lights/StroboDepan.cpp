/*
 * Loads the frames on waking and at each enable, then shows frame 0 and starts the repeat that
 * sets the current frame.
 */
#include "game/lights/StroboDepan.h"

namespace kv {

namespace {
constexpr const char* kDepanFrames = "Strobo/StroboDepan";
}

void StroboDepan::Awake() {
    TakeMaterial();
    LoadFramesOrWarn(kDepanFrames);
}

void StroboDepan::OnEnable() {
    LoadFramesOrWarn(kDepanFrames);
    ShowFrame(0);
    StartCoroutine(Every(0.1f, [this] { ShowCurrentFrame(); }));
}

void StroboDepan::OnDisable() { ShowFrame(0); }

}  // namespace kv
