#include "content/ads/HouseAds.h"

#include "content/generated/PictureCanvas.h"
#include "platform/ads.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace kv {

namespace {

// The shape of a landscape screen, so that an advert fills it edge to edge.
constexpr int kWidth = 1024, kHeight = 576;

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

/// Four trucks in a row on a road under an evening sky.
void DrawTrucks(PictureCanvas& c) {
    c.FillRows([](float v) { return Mix({0.25f, 0.35f, 0.75f, 1}, {0.98f, 0.62f, 0.25f, 1}, std::min(1.0f, v / 0.7f)); });
    // Hills on the horizon, the road below.
    for (int x = 0; x < kWidth; ++x) {
        float crest = 300.0f - 40.0f * std::sin(static_cast<float>(x) * 0.008f) - 18.0f * std::sin(static_cast<float>(x) * 0.023f);
        c.Rect(static_cast<float>(x), crest, static_cast<float>(x + 1), 330, {0.30f, 0.22f, 0.35f, 1});
    }
    c.Rect(0, 330, kWidth, kHeight, {0.20f, 0.20f, 0.22f, 1});
    for (int x = 0; x < kWidth; x += 96) c.Rect(static_cast<float>(x), 392, static_cast<float>(x + 52), 400, {0.95f, 0.9f, 0.3f, 1});
    using Body = SideTruck::Body;
    const SideTruck trucks[] = {{{0.80f, 0.16f, 0.12f, 1}, {0.60f, 0.10f, 0.08f, 1}, Body::Box, 3},
                                {{0.14f, 0.30f, 0.70f, 1}, {0.80f, 0.80f, 0.82f, 1}, Body::Tank, 3},
                                {{0.95f, 0.72f, 0.10f, 1}, {0.62f, 0.50f, 0.32f, 1}, Body::Tipper, 2},
                                {{0.16f, 0.55f, 0.30f, 1}, {0.55f, 0.35f, 0.20f, 1}, Body::Flatbed, 2}};
    for (int i = 0; i < 4; ++i) DrawSideTruck(c, trucks[i], 40.0f + 245.0f * static_cast<float>(i), 372, 210);
}

/// Players' trucks as coloured markers joined in one room, on a map at night.
void DrawOnline(PictureCanvas& c) {
    c.FillRows([](float v) { return Mix({0.06f, 0.10f, 0.22f, 1}, {0.12f, 0.40f, 0.50f, 1}, v); });
    for (int k = 0; k < 9; ++k) {  // the map's streets
        float x = 60.0f + 115.0f * static_cast<float>(k);
        c.Rect(x, 0, x + 6, kHeight, {1, 1, 1, 0.06f});
        c.Rect(0, x * 0.55f, kWidth, x * 0.55f + 6, {1, 1, 1, 0.06f});
    }
    const Color dots[] = {{1, 0.4f, 0.3f, 1}, {0.4f, 1, 0.5f, 1}, {1, 0.9f, 0.3f, 1}, {0.5f, 0.7f, 1, 1}, {1, 0.5f, 1, 1}};
    const float cx = 512, cy = 215;
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) / 5 * 2 * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2;
        float x = cx + std::cos(a) * 230, y = cy + std::sin(a) * 130;
        for (int s = 0; s < 40; ++s) {  // a dotted line to the room in the middle
            float t = static_cast<float>(s) / 40.0f;
            if (s % 2 == 0) c.Disc(cx + (x - cx) * t, cy + (y - cy) * t, 3, {1, 1, 1, 0.5f});
        }
        c.Disc(x, y, 34, {1, 1, 1, 1});
        c.Disc(x, y, 28, dots[i]);
    }
    c.Disc(cx, cy, 52, {1, 1, 1, 1});
    c.Disc(cx, cy, 46, {0.10f, 0.20f, 0.35f, 1});
}

/// Bold diagonal stripes behind a truck wearing them: a livery sampler.
void DrawLiveries(PictureCanvas& c) {
    const Color bands[] = {{0.9f, 0.2f, 0.3f, 1}, {1, 0.8f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.95f, 0.95f, 0.95f, 1}};
    for (int y = 0; y < kHeight; ++y)  // each row in runs of one band
        for (int x = -(y % 64); x < kWidth; x += 64) {
            const Color band = Mix(bands[((x + y) / 64) % 4], {0.1f, 0.1f, 0.12f, 1}, 0.35f);
            c.Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 64), static_cast<float>(y + 1), band);
        }
    c.Rect(0, 380, kWidth, 395, {0.15f, 0.15f, 0.17f, 1});
    DrawSideTruck(c, {{0.95f, 0.95f, 0.95f, 1}, {0.98f, 0.45f, 0.05f, 1}, SideTruck::Body::Box, 3}, 262, 395, 500);
    // Flames along the box: the livery it wears.
    for (float x = 264; x < 620; x += 1.0f) {
        float edge = 300.0f - 30.0f * std::fabs(std::sin((x - 264) * 0.045f)) - 18.0f * std::fabs(std::sin((x - 264) * 0.11f));
        c.Rect(x, edge, x + 1, 330, {0.98f, 0.85f, 0.15f, 1});
        c.Rect(x, edge + 22, x + 1, 330, {0.85f, 0.12f, 0.10f, 1});
    }
}

struct Advert {
    const char* picture;
    void (*draw)(PictureCanvas&);
    const char* title;
    const char* line;
};

const Advert kAdverts[] = {
    {"Promo_Trucks", DrawTrucks, "Four trucks, one open road", "Box van, tanker, tipper and flatbed: each one yours to drive"},
    {"Promo_Online", DrawOnline, "Drive together online", "Open a room, share the road and chat with your friends"},
    {"Promo_Liveries", DrawLiveries, "Paint it your way", "Ready-made liveries, or your own picture on the box"},
};

/// The title and its line on a dark band across the foot of the picture.
void Caption(PictureCanvas& c, const Advert& ad, const PictureFont& bold, const PictureFont& regular) {
    const float top = 436, margin = 48;
    c.Rect(0, top, kWidth, kHeight, {0.04f, 0.05f, 0.07f, 1});
    c.Rect(0, top, kWidth, top + 5, {0.98f, 0.74f, 0.18f, 1});
    const float titleSize = bold.Fit(ad.title, 62, kWidth - 2 * margin);
    bold.Draw(c, ad.title, kWidth / 2.0f, top + 70, titleSize, {1, 1, 1, 1}, TextAlign::Center);
    const float lineSize = regular.Fit(ad.line, 32, kWidth - 2 * margin);
    regular.Draw(c, ad.line, kWidth / 2.0f, top + 118, lineSize, {0.98f, 0.86f, 0.55f, 1}, TextAlign::Center);
}

/// Each advert's bytes, painted once per run of the program: they never change, and content
/// registers afresh for every new engine.
const std::vector<std::vector<uint8_t>>& AdvertPixels() {
    static const std::vector<std::vector<uint8_t>> pixels = [] {
        const PictureFont bold(true), regular(false);
        std::vector<std::vector<uint8_t>> all;
        for (const Advert& ad : kAdverts) {
            PictureCanvas canvas(kWidth, kHeight);
            ad.draw(canvas);
            Caption(canvas, ad, bold, regular);
            all.push_back(canvas.ToRgb());
        }
        return all;
    }();
    return pixels;
}

std::shared_ptr<Texture2D> Picture(const std::string& name) {
    std::size_t k = std::size(kAdverts) - 1;  // an unknown picture name gets the sampler, with its words
    for (std::size_t i = 0; i < std::size(kAdverts); ++i)
        if (name == kAdverts[i].picture) k = i;
    return RgbTexture(name, kWidth, kHeight, AdvertPixels()[k]);
}

}  // namespace

void RegisterHouseAds() {
    for (const auto& name : MobileAds::settings().pictures)
        Resources::Add<Sprite>("Ads", name,
                               std::make_shared<const Sprite>(Sprite{name, Picture(name),
                                                                     {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)}}));
}

}  // namespace kv
