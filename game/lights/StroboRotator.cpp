/*
 * Takes the material, starts the loading repeat and shows frame 0 when disabled.
 */
#include "game/lights/StroboRotator.h"

namespace kv {

void StroboRotator::Start() {
    TakeMaterial();
    StartCoroutine(Every(2.0f, [this] { LoadFrames("Strobo/StroboBelakang"); }));
}

void StroboRotator::OnDisable() { ShowFrame(0); }

}  // namespace kv
