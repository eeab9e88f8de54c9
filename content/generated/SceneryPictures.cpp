// The scenery's looks: a facade bay with its window, roof sheets, bark, leaves and the road
// signs' faces, painted from their uv like the game's other pictures.
#include "content/generated/GeneratedAssets.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace kv {

namespace {

std::shared_ptr<Texture2D> Painted(std::string name, int width, int height, const std::function<Color(float, float)>& paint) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24);
    texture->name = name;
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                   (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
    (void)texture->SetPixels(pixels);
    texture->Apply();
    Resources::Add<Texture2D>("Scenery", std::move(name), texture);
    return texture;
}

/// A repeatable speckle from a cell's coordinates, 0 .. 1.
float Speckle(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

bool In(float x, float a, float b) { return x >= a && x < b; }

/// Digits and the letters of STOP, three by five.
bool GlyphDot(char c, int x, int y) {
    static const std::array<std::pair<char, const char*>, 10> kGlyphs = {{
        {'0', "111101101101111"}, {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
        {'6', "111100111101111"}, {'8', "111101111101111"}, {'S', "111100111001111"}, {'T', "111010010010010"},
        {'O', "111101101101111"}, {'P', "111101111100100"},
    }};
    for (auto [glyph, rows] : kGlyphs)
        if (glyph == c) return rows[(4 - y) * 3 + x] == '1';
    return false;
}

/// Whether (u, v) of a box falls on a dot of `text`, centred in it, `height` of the box tall.
bool Lettering(const std::string& text, float u, float v, float height) {
    const float cell = height / 5.0f;
    const float width = cell * (4.0f * static_cast<float>(text.size()) - 1.0f);
    const float x = (u - (0.5f - width / 2)) / cell, y = (v - (0.5f - height / 2)) / cell;
    if (x < 0 || y < 0 || y >= 5) return false;
    const int index = static_cast<int>(x) / 4, column = static_cast<int>(x) % 4;
    if (index >= static_cast<int>(text.size()) || column == 3) return false;
    return GlyphDot(text[static_cast<std::size_t>(index)], column, static_cast<int>(y));
}

const Color kRed{0.80f, 0.08f, 0.08f, 1}, kSignWhite{0.96f, 0.96f, 0.96f, 1}, kBlue{0.10f, 0.30f, 0.70f, 1},
    kMetal{0.55f, 0.56f, 0.58f, 1}, kInk{0.08f, 0.08f, 0.08f, 1};

/// One sign face in a cell, u and v 0 .. 1 across it. The plates are cut to shape by their meshes.
Color SignFace(int cell, float u, float v) {
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    switch (cell) {
        case 0:  // stop: a red octagon with a white rim and white letters
            return r > 0.44f ? kSignWhite : Lettering("STOP", u, v, 0.22f) ? kSignWhite : kRed;
        case 1: {  // give way: a white triangle, point down, with a red rim
            const float edge = std::min(std::abs(u - 0.5f) * -1.73f + (v - 0.06f), 0.94f - v);
            return edge < 0.12f ? kRed : kSignWhite;
        }
        case 2:  // direction: a white arrow on blue, pointing right
            if (In(v, 0.42f, 0.58f) && In(u, 0.15f, 0.62f)) return kSignWhite;
            if (u >= 0.62f && u < 0.88f && std::abs(v - 0.5f) < (0.88f - u) * 0.9f) return kSignWhite;
            return u < 0.04f || u > 0.96f || v < 0.06f || v > 0.94f ? kSignWhite : kBlue;
        case 3:  // the back of every plate
            return kMetal;
        default: {  // speed limits: a red ring round black figures on white
            static const char* kLimits[] = {"30", "40", "50", "60", "80"};
            const std::string text = kLimits[std::min(cell - 4, 4)];
            if (r > 0.36f) return kRed;
            return Lettering(text, u, v, 0.34f) ? kInk : kSignWhite;
        }
    }
}

}  // namespace

void RegisterSceneryPictures() {
    // A bay of facade, one floor high: plaster, a framed window with a sill; walls are tinted per building.
    Painted("Facade", 64, 64, [](float u, float v) {
        const Color plaster{0.93f, 0.92f, 0.88f, 1};
        if (In(u, 0.22f, 0.78f) && In(v, 0.30f, 0.84f)) {
            if (In(u, 0.48f, 0.52f) || In(v, 0.60f, 0.63f)) return Color{0.85f, 0.85f, 0.85f, 1};
            const float shine = std::abs((u - 0.22f) - (v - 0.30f) * 0.6f - 0.18f) < 0.05f ? 0.18f : 0.0f;
            return Color{0.22f + shine, 0.30f + shine, 0.40f + shine + 0.1f * v, 1};
        }
        if (In(u, 0.18f, 0.82f) && In(v, 0.26f, 0.30f)) return Color{0.75f, 0.75f, 0.73f, 1};
        if (In(u, 0.19f, 0.81f) && In(v, 0.27f, 0.87f)) return Color{0.80f, 0.80f, 0.80f, 1};
        return plaster * (0.96f + 0.04f * Speckle(static_cast<int>(u * 32), static_cast<int>(v * 32)));
    });
    // Roof sheets and tiles: rows across v, shaded at each lap.
    Painted("Roof", 64, 64, [](float u, float v) {
        const float lap = std::fmod(v * 8.0f, 1.0f);
        const float shade = 0.75f + 0.25f * lap + 0.05f * Speckle(static_cast<int>(u * 16), static_cast<int>(v * 8));
        return Color{shade, shade, shade, 1};
    });
    // Bark: dark furrows running up the trunk.
    Painted("Bark", 32, 64, [](float u, float v) {
        const float furrow = 0.5f + 0.5f * std::sin(u * 6.2831853f * 5 + std::sin(v * 9.0f) * 1.2f);
        const float s = 0.7f + 0.3f * furrow * (0.8f + 0.2f * Speckle(static_cast<int>(u * 32), static_cast<int>(v * 16)));
        return Color{0.42f * s, 0.30f * s, 0.20f * s, 1};
    });
    // Leaves: clumps of greens, tinted per tree.
    Painted("Leaves", 64, 64, [](float u, float v) {
        const float a = Speckle(static_cast<int>(u * 16), static_cast<int>(v * 16));
        const float b = Speckle(static_cast<int>(u * 48) + 7, static_cast<int>(v * 48) + 3);
        const float s = 0.65f + 0.25f * a + 0.15f * b;
        return Color{0.55f * s, 0.85f * s, 0.45f * s, 1};
    });
    // The road signs, four cells across and three up: stop, give way, direction, back; then 30 to 80.
    Painted("Signs", 256, 192, [](float u, float v) {
        const int cx = std::min(static_cast<int>(u * 4), 3), cy = std::min(static_cast<int>(v * 3), 2);
        return SignFace(cy * 4 + cx, u * 4 - static_cast<float>(cx), v * 3 - static_cast<float>(cy));
    });
}

}  // namespace kv
