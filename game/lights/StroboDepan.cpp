#include "game/lights/StroboDepan.h"

namespace kv {

namespace {
constexpr const char* kFolder = "Strobo/StroboDepan";
}

void StroboDepan::Awake() {
    TakeMaterial();
    LoadFramesOrWarn(kFolder);
}

void StroboDepan::OnEnable() {
    LoadFramesOrWarn(kFolder);
    ShowFrame(0);
    StartCoroutine(Every(0.1f, [this] { ShowCurrentFrame(); }));
}

void StroboDepan::OnDisable() { ShowFrame(0); }

}  // namespace kv
