/*
 * Takes the material first, then starts separate repeats for loading and colour; disabling shows
 * frame 0.
 */
#include "game/lights/StroboBelakang.h"

namespace kv {

void StroboBelakang::Start() {
    TakeMaterial();
    StartCoroutine(Every(4.0f, [this] { LoadFrames("Strobo/StroboBelakang"); }));
    StartCoroutine(Every(0.2f, [this] { RandomColour(); }));
}

void StroboBelakang::OnDisable() { ShowFrame(0); }

}  // namespace kv
