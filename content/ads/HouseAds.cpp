#include "content/ads/HouseAds.h"

#include "platform/ads.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <cmath>

namespace kv {

namespace {

constexpr int kWidth = 512, kHeight = 256;

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

void FillRect(Texture2D& t, int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) t.SetPixel(x, y, c);
}

/// A truck on a road under an evening sky.
void DrawTrucks(Texture2D& t) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            t.SetPixel(x, y, Mix({0.98f, 0.62f, 0.25f, 1}, {0.25f, 0.35f, 0.75f, 1}, static_cast<float>(y) / kHeight));
    FillRect(t, 0, 0, kWidth, 60, {0.2f, 0.2f, 0.22f, 1});
    for (int x = 0; x < kWidth; x += 64) FillRect(t, x, 28, x + 32, 34, {0.95f, 0.9f, 0.3f, 1});
    FillRect(t, 120, 70, 330, 170, {0.85f, 0.15f, 0.12f, 1});  // box
    FillRect(t, 330, 70, 410, 150, {0.9f, 0.9f, 0.92f, 1});    // cab
    FillRect(t, 345, 115, 400, 145, {0.3f, 0.5f, 0.7f, 1});    // window
    for (int cx : {160, 290, 370})
        for (int y = 50; y < 90; ++y)
            for (int x = cx - 20; x < cx + 20; ++x)
                if ((x - cx) * (x - cx) + (y - 70) * (y - 70) < 400) t.SetPixel(x, y, {0.1f, 0.1f, 0.1f, 1});
}

/// Players as coloured dots joined in a room.
void DrawOnline(Texture2D& t) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) t.SetPixel(x, y, Mix({0.1f, 0.15f, 0.3f, 1}, {0.2f, 0.5f, 0.6f, 1}, static_cast<float>(x) / kWidth));
    const Color dots[] = {{1, 0.4f, 0.3f, 1}, {0.4f, 1, 0.5f, 1}, {1, 0.9f, 0.3f, 1}, {0.5f, 0.7f, 1, 1}, {1, 0.5f, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) / 5 * 2 * Mathf::PI;
        int cx = 256 + static_cast<int>(std::cos(a) * 90), cy = 128 + static_cast<int>(std::sin(a) * 80);
        for (int y = cy - 22; y < cy + 22; ++y)
            for (int x = cx - 22; x < cx + 22; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 484 && x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                    t.SetPixel(x, y, dots[i]);
    }
}

/// Bold diagonal stripes: a livery sampler.
void DrawLiveries(Texture2D& t) {
    const Color bands[] = {{0.9f, 0.2f, 0.3f, 1}, {1, 0.8f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.95f, 0.95f, 0.95f, 1}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) t.SetPixel(x, y, bands[((x + y) / 48) % 4]);
}

std::shared_ptr<Texture2D> Picture(const std::string& name) {
    auto t = std::make_shared<Texture2D>(kWidth, kHeight, TextureFormat::RGBA32);
    t->name = name;
    if (name == "Promo_Trucks") DrawTrucks(*t);
    else if (name == "Promo_Online") DrawOnline(*t);
    else DrawLiveries(*t);
    t->Apply();
    return t;
}

}  // namespace

void RegisterHouseAds() {
    for (const auto& name : MobileAds::settings().pictures)
        Resources::Add<Sprite>("Ads", name,
                               std::make_shared<const Sprite>(Sprite{name, Picture(name), {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)}}));
}

}  // namespace kv
