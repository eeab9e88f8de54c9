#include "game/common/TextureHelper.h"

#include <cmath>

namespace kv::TextureHelper {

std::shared_ptr<Texture2D> ScaleTexture(const Texture2D& source, int width, int height, TextureFormat format) {
    if (!source.isReadable() || width < 1 || height < 1) return nullptr;
    auto out = std::make_shared<Texture2D>(width, height, format);
    std::vector<Color> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int sw = source.width(), sh = source.height();
    for (int y = 0; y < height; ++y) {
        float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(sh) / static_cast<float>(height) - 0.5f;
        int y0 = std::clamp(static_cast<int>(std::floor(v)), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
        float fy = Mathf::Clamp01(v - static_cast<float>(y0));
        for (int x = 0; x < width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) * static_cast<float>(sw) / static_cast<float>(width) - 0.5f;
            int x0 = std::clamp(static_cast<int>(std::floor(u)), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
            float fx = Mathf::Clamp01(u - static_cast<float>(x0));
            Color top = Color::Lerp(source.GetPixel(x0, y1), source.GetPixel(x1, y1), fx);
            Color bottom = Color::Lerp(source.GetPixel(x0, y0), source.GetPixel(x1, y0), fx);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                Color::Lerp(bottom, top, fy);
        }
    }
    (void)out->SetPixels(pixels);
    out->Apply();
    out->name = source.name;
    return out;
}

}  // namespace kv::TextureHelper
