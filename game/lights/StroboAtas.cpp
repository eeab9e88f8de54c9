#include "game/lights/StroboAtas.h"

namespace kv {

namespace {
constexpr const char* kFolder = "Strobo/StroboAtas";
}

void StroboAtas::Awake() {
    TakeMaterial();
    LoadFramesOrWarn(kFolder);
}

void StroboAtas::OnEnable() {
    LoadFramesOrWarn(kFolder);
    ShowFrame(0);
    StartCoroutine(Every(2.0f, [this] { LoadFrames(kFolder); }));
    StartCoroutine(Every(0.2f, [this] { RandomColour(); }));
}

void StroboAtas::OnDisable() { ShowFrame(0); }

}  // namespace kv
