/*
 * SetColor ignores a number outside the list and retries the image lookup while none is found, so
 * it needs no start-up step.
 */
#include "game/lights/ColorImg.h"

namespace kv {

void ColorImg::SetColor(int index) {
    if (index < 0 || index >= static_cast<int>(colors.size())) return;
    if (!image) image = GetComponent<Image>();
    if (image) image->SetColor(colors[static_cast<std::size_t>(index)]);
}

void ColorImg::Inspect(Inspector& in) {
    in.Field("colors", static_cast<int>(colors.size()));
    in.Bind("SetColor", this, &ColorImg::SetColor);
}

}  // namespace kv
