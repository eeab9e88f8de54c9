/*
 * Starts two independent repeats, one loading the frames and one flipping a flag that picks the
 * colour.
 */
#include "game/lights/StroboPolisi.h"

namespace kv {

void StroboPolisi::Start() {
    TakeMaterial(/*shared=*/true);
    StartCoroutine(Every(2.0f, [this] { LoadFrames("Strobo/StroboAtas"); }));
    StartCoroutine(Every(0.2f, [this] {
        if (material) material->SetColor(red_ ? kRed : kBlue);
        red_ = !red_;
    }));
}

}  // namespace kv
