/*
 * Resamples pictures by blending the four source pixels around each target pixel, and moves pixels
 * between textures and plain memory. ScaleTexture chains the steps: RawPixels copies out,
 * ScalePixels resamples, FromPixels builds the new texture. Failure travels along that chain as
 * empty pixels, which Holds rejects, so the last step returns null.
 */
#include "game/common/TextureHelper.h"

#include <cmath>

namespace kv::TextureHelper {

namespace {

// The byte count must match exactly: a 4 x 2 picture with 3 channels needs 24 bytes. The sampling
// in ScalePixels indexes without further checks and relies on this.
bool Holds(const ImageCodec::Pixels& p) {
    return p.width >= 1 && p.height >= 1 && (p.channels == 3 || p.channels == 4) &&
           p.data.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) *
                                static_cast<std::size_t>(p.channels);
}

// Pixel centres sit at half pixels on both sides; samples beyond the edge take the edge pixel.
struct Tap {
    int i0, i1;
    float f;
};
// Scaling 2 pixels to 4, i = 1 gives v = 1.5 * 2 / 4 - 0.5 = 0.25, a quarter of the way from pixel
// 0 to pixel 1. For i = 0, v is -0.25, and the clamps give pixel 0 with f = 0. For i = 3, v is
// 1.25 and both indices are 1, so f has no effect.
Tap TapAt(int i, int target, int source) {
    float v = (static_cast<float>(i) + 0.5f) * static_cast<float>(source) / static_cast<float>(target) - 0.5f;
    int i0 = std::clamp(static_cast<int>(std::floor(v)), 0, source - 1);
    return {i0, std::min(i0 + 1, source - 1), Mathf::Clamp01(v - static_cast<float>(i0))};
}

}  // namespace

ImageCodec::Pixels ScalePixels(const ImageCodec::Pixels& source, int width, int height, int channels) {
    ImageCodec::Pixels out;
    if (!Holds(source) || width < 1 || height < 1 || (channels != 3 && channels != 4)) return out;
    out = {width, height, channels,
           std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(channels))};
    const int sc = source.channels;
    // The horizontal taps are the same for each row, so they are worked out once.
    std::vector<Tap> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = TapAt(x, width, source.width);
    auto at = [&](int x, int y, int c) {
        if (c == 3 && sc == 3) return 1.0f;
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) + static_cast<std::size_t>(x)) *
                            static_cast<std::size_t>(sc) + static_cast<std::size_t>(c);
        return static_cast<float>(source.data[i]) / 255.0f;
    };
    auto byte = [](float f) {
        // Written as a negated test so that NaN also gives 0; f <= 0 would let it through to the
        // cast.
        if (!(f > 0.0f)) return uint8_t{0};
        return static_cast<uint8_t>(Mathf::Round(Mathf::Min(f, 1.0f) * 255.0f));
    };
    uint8_t* dst = out.data.data();
    for (int y = 0; y < height; ++y) {
        Tap row = TapAt(y, height, source.height);
        for (int x = 0; x < width; ++x) {
            const Tap& col = columns[static_cast<std::size_t>(x)];
            for (int c = 0; c < channels; ++c) {
                float top = Mathf::Lerp(at(col.i0, row.i1, c), at(col.i1, row.i1, c), col.f);
                float bottom = Mathf::Lerp(at(col.i0, row.i0, c), at(col.i1, row.i0, c), col.f);
                *dst++ = byte(Mathf::Lerp(bottom, top, row.f));
            }
        }
    }
    return out;
}

ImageCodec::Pixels RawPixels(const Texture2D& texture) {
    if (!texture.isReadable()) return {};
    return {texture.width(), texture.height(), texture.bytesPerPixel(), texture.data()};
}

std::shared_ptr<Texture2D> FromPixels(ImageCodec::Pixels pixels, std::string name) {
    if (!Holds(pixels)) return nullptr;
    auto out = std::make_shared<Texture2D>(pixels.width, pixels.height,
                                           pixels.channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24);
    if (!out->LoadRawTextureData(std::move(pixels.data))) return nullptr;
    out->Apply();
    out->name = std::move(name);
    return out;
}

std::shared_ptr<Texture2D> ScaleTexture(const Texture2D& source, int width, int height, TextureFormat format) {
    if (!source.isReadable() || width < 1 || height < 1) return nullptr;
    // A format other than RGBA32 yields a 3-channel RGB24 texture.
    int channels = format == TextureFormat::RGBA32 ? 4 : 3;
    return FromPixels(ScalePixels(RawPixels(source), width, height, channels), source.name);
}

}  // namespace kv::TextureHelper
