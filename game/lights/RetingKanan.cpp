/*
 * Takes the material, loads the arrow frames and falls back to frame 0 when disabled.
 */
#include "game/lights/RetingKanan.h"

namespace kv {

void RetingKanan::Start() {
    TakeMaterial();
    LoadFrames("Kanan");
}

void RetingKanan::OnDisable() { ShowFrame(0); }

}  // namespace kv
