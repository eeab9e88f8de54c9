/*
 * Paints a small poster on a PictureCanvas several times too large, then averages each block of
 * canvas pixels into one icon pixel. The canvas itself is opaque to its corners; the rounded
 * outline enters only during the averaging, as a weight per sample that also becomes the alpha.
 */
#include "content/generated/GameIcon.h"

#include "content/generated/PictureCanvas.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int kIconSupersample = 4;  // painted four times larger, then averaged: smooth at 48 px

// How much of the pixel at (x, y) lies inside the rounded square of side n and corner radius r.
float RoundedSquareCoverage(float x, float y, float n, float r) {
    // Clamping finds the nearest point of the inner square, so one formula serves sides and
    // corners. With n = 192 and r = 30, the centre (0.5, 96) is 29.5 away and counts fully, while
    // (0.5, 0.5) is about 41.7 away and counts 0.
    const float cx = std::clamp(x, r, n - r), cy = std::clamp(y, r, n - r);
    const float d = std::hypot(x - cx, y - cy);
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

}  // namespace

std::vector<uint8_t> PaintGameIcon(int size) {
    size = std::max(size, 1);
    const int n = size * kIconSupersample;
    const float s = static_cast<float>(n) / 256.0f;  // laid out on a 256-unit grid
    const Color red{0.82f, 0.12f, 0.10f, 1}, white{0.96f, 0.96f, 0.96f, 1}, yellow{0.98f, 0.80f, 0.10f, 1};
    PictureCanvas c(n, n);
    c.FillRows([&](float v) { return Color::Lerp({0.42f, 0.68f, 0.95f, 1}, {0.88f, 0.94f, 1.0f, 1}, std::min(v / 0.7f, 1.0f)); });
    c.Rect(0, 176 * s, static_cast<float>(n), 214 * s, {0.22f, 0.22f, 0.24f, 1});
    for (float x = 8; x < 256; x += 64) c.Rect(x * s, 193 * s, (x + 34) * s, 198 * s, white);
    c.Rect(0, 214 * s, static_cast<float>(n), static_cast<float>(n), yellow);
    DrawSideTruck(c, {red, white, SideTruck::Body::Box, 3}, 14 * s, 190 * s, 228 * s);

    std::vector<uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    const float k2 = static_cast<float>(kIconSupersample * kIconSupersample);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < kIconSupersample; ++dy)
                for (int dx = 0; dx < kIconSupersample; ++dx) {
                    const int px = x * kIconSupersample + dx, py = y * kIconSupersample + dy;
                    const float cover = RoundedSquareCoverage(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f,
                                                              static_cast<float>(n), 40 * s);
                    const Color p = c.At(px, py);
                    // Samples outside the outline add neither colour nor weight. If 8 of 16 lie
                    // fully inside, the sums divide by 8 for colour, undimmed, and by 16 for an
                    // alpha of 0.5.
                    r += p.r * cover, g += p.g * cover, b += p.b * cover, a += cover;
                }
            uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // Colours stay straight (not premultiplied), as PNG keeps them.
            const Color straight = a > 0 ? Color{r / a, g / a, b / a, a / k2} : Color{0, 0, 0, 0};
            const Color32 c32 = ToColor32(straight);
            out[0] = c32.r, out[1] = c32.g, out[2] = c32.b, out[3] = c32.a;
        }
    return rgba;
}

}  // namespace kv
