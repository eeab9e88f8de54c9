#pragma once
// An interface image that can switch between a list of colours: told n, it takes entry n (when
// the list has one).
#include "platform/ui.h"

#include <vector>

namespace kv {

class ColorImg final : public Component {
public:
    std::vector<Color> colors;  ///< the image's colours by number
    Ref<Image> image;           ///< the image on this object, taken when first needed

    void SetColor(int index);
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
