/*
 * Takes the material, loads the arrow frames and falls back to frame 0 when disabled.
 */
#include "game/lights/RetingKiri.h"

namespace kv {

void RetingKiri::Start() {
    TakeMaterial();
    LoadFrames("Kanan");
}

void RetingKiri::OnDisable() { ShowFrame(0); }

}  // namespace kv
