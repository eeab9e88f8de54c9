// The driving screen's looks: the dial faces with their ticks and red zone, the needles, the
// steering wheel, the pedal plates, key caps, the handbrake symbol and the hide button's eyes,
// painted into one atlas so that the screen's pictures draw in as few runs as the texts allow.
#include "content/generated/GeneratedAssets.h"
#include "content/generated/HudPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kv {

namespace {

constexpr int kAtlasWidth = 768, kAtlasHeight = 512;
constexpr float kPi = 3.14159265f;

struct Cell {
    std::string_view name;
    int x, y, width, height;
};
constexpr std::array<Cell, 13> kCells{{
    {"SpeedDial", 0, 0, 256, 256},  {"RevDial", 256, 0, 256, 256},  {"Wheel", 512, 0, 256, 256},
    {"Plate", 160, 384, 256, 128},  {"Pedal", 0, 256, 128, 192},    {"Needle", 128, 256, 32, 256},
    {"Key", 160, 256, 128, 128},    {"Handbrake", 288, 256, 128, 128}, {"Hub", 416, 256, 64, 64},
    {"EyeOpen", 480, 256, 64, 64},  {"EyeShut", 544, 256, 64, 64},  {"ArrowLeft", 608, 256, 64, 64},
    {"ArrowRight", 672, 256, 64, 64},
}};

const Color kClear{0, 0, 0, 0};
const Color kFace{0.06f, 0.07f, 0.09f, 0.9f};
const Color kTick{0.95f, 0.95f, 0.95f, 1};
const Color kRed{0.90f, 0.12f, 0.10f, 1};
const Color kAccent{0.98f, 0.60f, 0.12f, 1};

/// 1 inside, 0 outside, blended over `soft` across the edge at `d` = 0 (d negative inside).
float Inside(float d, float soft) { return std::clamp(0.5f - d / soft, 0.0f, 1.0f); }

Color Over(Color under, Color over, float amount) {
    const float a = over.a * amount;
    const float outA = a + under.a * (1 - a);
    if (outA <= 0) return kClear;
    auto mix = [&](float o, float u) { return (o * a + u * under.a * (1 - a)) / outA; };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), outA};
}

Color Grey(float v, float a = 1) { return {v, v, v, a}; }

/// Signed distance to a rounded rectangle of half-extents `hx` and `hy`, corners of `radius`.
float RoundedBox(float x, float y, float hx, float hy, float radius) {
    const float qx = std::abs(x) - hx + radius, qy = std::abs(y) - hy + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

/// Degrees counter-clockwise from up, as a rotation about z turns an upright needle.
float AngleFromUp(float x, float y) { return std::atan2(-x, y) * 180.0f / kPi; }

float Wrap360(float degrees) {
    const float w = std::fmod(degrees, 360.0f);
    return w < 0 ? w + 360.0f : w;
}

Color DialFace(const DialScale& scale, float x, float y, float px) {
    const float r = std::sqrt(x * x + y * y);
    if (r > 1.0f) return kClear;
    Color c = Over(kClear, kFace, Inside(r - 0.93f, px));
    // A bright bezel, lit from above.
    const float bezel = Inside(std::abs(r - 0.955f) - 0.03f, px);
    c = Over(c, Grey(0.55f + 0.3f * y), bezel);
    const float sweep = scale.startAngle - scale.endAngle;
    const float along = Wrap360(Wrap360(scale.startAngle) - AngleFromUp(x, y));
    if (along > sweep + 2.0f) return c;  // the gap at the bottom
    const float value = along / sweep * scale.maxValue;
    if (value >= scale.redFrom && along <= sweep) c = Over(c, kRed, Inside(std::abs(r - 0.84f) - 0.05f, px));
    // Ticks: the nearest one's distance along the arc, in the picture's units.
    const float minor = scale.majorStep / static_cast<float>(scale.minorPerMajor);
    const float n = std::round(value / minor);
    if (n < 0 || n * minor > scale.maxValue + minor * 0.01f) return c;
    const float arc = std::abs(value / minor - n) * minor / scale.maxValue * sweep * kPi / 180.0f * r;
    const bool major = static_cast<int>(n) % scale.minorPerMajor == 0;
    const float inner = major ? 0.72f : 0.81f, half = major ? 0.022f : 0.011f;
    const float tick = Inside(arc - half, px) * Inside(std::max(inner - r, r - 0.90f), px);
    return Over(c, n * minor >= scale.redFrom ? Color{1.0f, 0.55f, 0.5f, 1} : kTick, tick);
}

Color Wheel(float x, float y, float px) {
    const float r = std::sqrt(x * x + y * y);
    if (r > 1.0f) return kClear;
    const float theta = AngleFromUp(x, y);
    Color c = kClear;
    // Three spokes: left, right and down, from the hub to the rim.
    constexpr std::pair<float, float> kSpokes[] = {{-1, 0}, {1, 0}, {0, -1}};
    for (auto [dx, dy] : kSpokes) {
        const float along = x * dx + y * dy, across = std::abs(-x * dy + y * dx);
        if (along > 0 && r < 0.86f) c = Over(c, Grey(0.42f + 0.15f * y), Inside(across - 0.085f, px));
    }
    // The hub with a lit ring and a badge.
    c = Over(c, Grey(0.16f), Inside(r - 0.26f, px));
    c = Over(c, Grey(0.5f + 0.25f * y), Inside(std::abs(r - 0.25f) - 0.018f, px));
    c = Over(c, kAccent, Inside(r - 0.08f, px));
    // The rim: rubber with grips round it, a marker at the top so that a turn shows.
    const float grip = 0.5f + 0.5f * std::cos(theta * kPi / 180.0f * 36.0f);
    Color rim = Grey(0.10f + 0.05f * grip + 0.12f * std::max(0.0f, y * 0.7f - x * 0.3f));
    if (std::abs(theta) < 7.0f) rim = kAccent;
    return Over(c, rim, Inside(std::abs(r - 0.88f) - 0.09f, px));
}

Color Plate(float x, float y, float px) {
    const float d = RoundedBox(x, y, 1.96f, 0.96f, 0.35f);  // x -2..2, y -1..1
    Color c = Over(kClear, Color{0.05f, 0.06f, 0.08f, 0.6f}, Inside(d, px));
    return Over(c, Grey(0.45f, 0.8f), Inside(std::abs(d + 0.03f) - 0.02f, px));
}

Color Pedal(float x, float y, float px) {
    // x -1..1, y -1.5..1.5.
    const float d = RoundedBox(x, y, 0.96f, 1.46f, 0.2f);
    Color c = Over(kClear, Grey(0.62f + 0.1f * y), Inside(d, px));  // the steel frame
    const float inner = RoundedBox(x, y, 0.80f, 1.30f, 0.12f);
    if (inner < 0.02f) {
        Color rubber = Grey(0.13f);
        // Ridges across the upper part; the lower band holds the label.
        if (y > -0.75f) {
            const float ridge = std::fmod((y + 1.5f) * 5.0f, 1.0f);
            rubber = Grey(ridge < 0.45f ? 0.27f + (ridge < 0.1f ? 0.08f : 0.0f) : 0.11f);
        }
        c = Over(c, rubber, Inside(inner, px));
    }
    return c;
}

Color Needle(float x, float y, float px) {
    // x spans the needle's width, y its whole length about the pivot at 0.
    if (y < -0.22f || y > 0.93f) return kClear;
    const float taper = 0.30f - 0.24f * std::max(0.0f, y) / 0.93f;
    Color c = Over(kClear, Color{1.0f, 0.30f, 0.08f, 1}, Inside(std::abs(x) - taper, px * 4));
    return Over(c, Color{1.0f, 0.8f, 0.6f, 1}, Inside(std::abs(x) - taper * 0.25f, px * 4) * (y > 0 ? 1.0f : 0.0f));
}

Color Hub(float x, float y, float px) {
    const float r = std::sqrt(x * x + y * y);
    Color c = Over(kClear, Grey(0.25f + 0.35f * (y * 0.5f + 0.5f)), Inside(r - 0.95f, px));
    return Over(c, Grey(0.08f), Inside(r - 0.45f, px));
}

Color Key(float x, float y, float px) {
    const float d = RoundedBox(x, y, 0.96f, 0.96f, 0.30f);
    Color c = Over(kClear, Grey(0.55f), Inside(d, px));  // the edge
    return Over(c, Grey(0.80f + 0.20f * y), Inside(d + 0.08f, px));  // the lit face
}

Color Handbrake(float x, float y, float px) {
    const float r = std::sqrt(x * x + y * y);
    Color c = Over(kClear, Grey(0.10f, 0.9f), Inside(r - 0.97f, px));
    c = Over(c, Grey(0.92f), Inside(std::abs(r - 0.50f) - 0.045f, px));  // the circle round the P
    // The brackets either side: the ring's arcs within 50 degrees of the horizontal.
    const float fromSide = std::abs(std::atan2(y, std::abs(x))) * 180.0f / kPi;
    if (fromSide < 50.0f) c = Over(c, Grey(0.92f), Inside(std::abs(r - 0.72f) - 0.045f, px));
    return c;
}

Color Eye(bool open, float x, float y, float px) {
    // The lids: two arcs meeting at the corners.
    const float lid = 0.62f * (1 - x * x / 0.81f);
    const float outline = std::abs(std::abs(y) - std::max(lid, 0.0f));
    Color c = Over(kClear, Color::white, Inside(std::max(outline - 0.07f, std::abs(x) - 0.92f), px));
    if (open) return Over(c, Color::white, Inside(std::sqrt(x * x + y * y) - 0.30f, px) * Inside(0.12f - std::sqrt(x * x + y * y), px));
    return Over(c, Color::white, Inside(std::max(std::abs(x + y) / 1.414f - 0.07f, std::abs(x) - 0.8f), px));
}

Color Arrow(bool left, float x, float y, float px) {
    const float tipX = left ? x : -x;  // the tip on the left for the left arrow
    const float d = std::max({std::abs(y) - (tipX + 0.62f) * 0.85f, tipX - 0.45f});
    return Over(kClear, Color::white, Inside(d, px));
}

using Painter = Color (*)(float x, float y, float px);

/// The painter of a cell, chosen once for all its pixels.
Painter PainterOf(std::string_view name) {
    if (name == "SpeedDial") return [](float x, float y, float px) { return DialFace(kSpeedDial, x, y, px); };
    if (name == "RevDial") return [](float x, float y, float px) { return DialFace(kRevDial, x, y, px); };
    if (name == "Wheel") return Wheel;
    if (name == "Plate") return Plate;
    if (name == "Pedal") return Pedal;
    if (name == "Needle") return Needle;
    if (name == "Hub") return Hub;
    if (name == "Key") return Key;
    if (name == "Handbrake") return Handbrake;
    if (name == "EyeOpen") return [](float x, float y, float px) { return Eye(true, x, y, px); };
    if (name == "EyeShut") return [](float x, float y, float px) { return Eye(false, x, y, px); };
    if (name == "ArrowLeft") return [](float x, float y, float px) { return Arrow(true, x, y, px); };
    return [](float x, float y, float px) { return Arrow(false, x, y, px); };
}

uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

float DialScale::AngleOf(float value) const {
    const float fraction = std::clamp(value / maxValue, 0.0f, 1.0f);
    return startAngle + (endAngle - startAngle) * fraction;
}

std::shared_ptr<const Sprite> HudSprite(std::string_view name) {
    auto atlas = Resources::Load<Texture2D>("Hud/Atlas");
    for (const Cell& cell : kCells)
        if (cell.name == name && atlas)
            return std::make_shared<const Sprite>(
                Sprite{std::string(name), atlas,
                       {static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.width),
                        static_cast<float>(cell.height)}});
    return nullptr;
}

void RegisterHudPictures() {
    auto atlas = std::make_shared<Texture2D>(kAtlasWidth, kAtlasHeight, TextureFormat::RGBA32);
    atlas->name = "HudAtlas";
    atlas->wrapMode = TextureWrapMode::Clamp;
    std::vector<Color32> pixels(static_cast<std::size_t>(kAtlasWidth * kAtlasHeight), Color32{0, 0, 0, 0});
    for (const Cell& cell : kCells) {
        // -1..1 across the cell's shorter side, the longer one beyond (the needle: -1..1 both
        // ways); one pixel in those units.
        const Painter paint = PainterOf(cell.name);
        const float half = static_cast<float>(std::min(cell.width, cell.height)) / 2.0f;
        const float px = 1.0f / half;
        const float yScale = cell.name == "Needle" ? 2.0f / static_cast<float>(cell.height) : 1.0f / half;
        for (int j = 0; j < cell.height; ++j) {
            const float y = (static_cast<float>(j) + 0.5f - static_cast<float>(cell.height) / 2.0f) * yScale;
            Color32* row = &pixels[static_cast<std::size_t>((cell.y + j) * kAtlasWidth + cell.x)];
            for (int i = 0; i < cell.width; ++i) {
                const float x = (static_cast<float>(i) + 0.5f - static_cast<float>(cell.width) / 2.0f) / half;
                const Color c = paint(x, y, px);
                row[i] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
            }
        }
    }
    (void)atlas->SetPixels32(pixels);
    atlas->Apply();
    Resources::Add<Texture2D>("Hud", "Atlas", atlas);
}

}  // namespace kv
