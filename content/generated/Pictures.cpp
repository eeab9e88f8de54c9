#include "content/generated/GeneratedAssets.h"

#include "content/generated/PictureCanvas.h"
#include "content/shapes/MeshShapes.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using Painter = std::function<Color(float u, float v)>;

/// A picture painted pixel by pixel from its uv (0..1, rows bottom to top).
std::shared_ptr<Texture2D> Paint(std::string name, int width, int height, const Painter& painter,
                                 FilterMode filter = FilterMode::Bilinear) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24);
    texture->name = std::move(name);
    texture->filterMode = filter;
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(painter((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                     (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
    (void)texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
float Band(float x, float from, float to) { return x >= from && x < to ? 1.0f : 0.0f; }

void Flipbook(const std::string& folder, const std::string& prefix, int frames, int size,
              const std::function<Color(int frame, float u, float v)>& painter) {
    for (int f = 0; f < frames; ++f) {
        std::string name = prefix + "_" + std::to_string(f);
        Resources::Add<Texture2D>(folder, name,
                                  Paint(name, size, size, [&](float u, float v) { return painter(f, u, v); }, FilterMode::Point));
    }
}

const Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kOff{0.08f, 0.08f, 0.08f, 1};

void RegisterFlipbooks() {
    // Roof strobe: a bright wedge turning round the lens, eight steps a turn.
    Flipbook("Strobo/StroboAtas", "StroboAtas", 8, 32, [](int f, float u, float v) {
        float angle = std::atan2(v - 0.5f, u - 0.5f) / (2 * kPi) + 0.5f;
        float wedge = std::fmod(angle * 8.0f - static_cast<float>(f) + 8.0f, 8.0f);
        float r = std::hypot(u - 0.5f, v - 0.5f);
        return r < 0.48f && wedge < 2.0f ? kWhite : Mix(kOff, kWhite, r < 0.48f ? 0.15f : 0.0f);
    });
    // Front strobe: left half, right half, both, then dark, flashing in pairs.
    Flipbook("Strobo/StroboDepan", "StroboDepan", 6, 32, [](int f, float u, float) {
        static constexpr int kPattern[6] = {1, 0, 1, 2, 0, 2};
        int lit = kPattern[f];
        bool on = (lit == 1 && u < 0.5f) || (lit == 2 && u >= 0.5f);
        return on ? kWhite : kOff;
    });
    // Rear strobe: a bar that fills from the middle outward and goes dark.
    Flipbook("Strobo/StroboBelakang", "StroboBelakang", 6, 32, [](int f, float u, float) {
        float reach = static_cast<float>(f) / 5.0f * 0.5f;
        return f < 5 && std::fabs(u - 0.5f) <= reach + 0.05f ? kWhite : kOff;
    });
    // Turn-signal arrows: three chevrons that light one after another toward the right.
    Flipbook("Kanan", "Kanan", 10, 32, [](int f, float u, float v) {
        float x = u * 3.0f;
        int chevron = static_cast<int>(x);
        float local = x - static_cast<float>(chevron);
        bool inShape = std::fabs(local - 0.5f - (0.5f - std::fabs(v - 0.5f)) * 0.6f) < 0.14f;
        bool lit = chevron < f * 3 / 9 + 1 && f < 9;
        return inShape ? (lit ? Color{1.0f, 0.6f, 0.0f, 1} : Color{0.25f, 0.15f, 0.0f, 1}) : kBlack;
    });
}

void RegisterLiveries() {
    struct Design {
        const char* name;
        Painter painter;
    };
    const Color red{0.82f, 0.12f, 0.10f, 1}, navy{0.08f, 0.12f, 0.35f, 1}, yellow{0.98f, 0.80f, 0.10f, 1},
        orange{0.98f, 0.45f, 0.05f, 1}, green{0.10f, 0.50f, 0.25f, 1}, cream{0.96f, 0.93f, 0.84f, 1};
    const std::vector<Design> trucks = {
        {"Stripes", [=](float, float v) { return Band(std::fmod(v * 6.0f, 1.0f), 0.0f, 0.35f) > 0 ? red : cream; }},
        {"Flames", [=](float u, float v) {
             float edge = 0.35f + 0.12f * std::sin(u * 30.0f) + 0.08f * std::sin(u * 71.0f);
             return v < edge ? Mix(yellow, red, v / edge) : navy;
         }},
        {"Checker", [=](float u, float v) {
             return (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0 ? kBlack : kWhite;
         }},
        {"Sunset", [=](float, float v) { return Mix(orange, Color{0.45f, 0.10f, 0.45f, 1}, v); }},
        {"Dots", [=](float u, float v) {
             float du = std::fmod(u * 10.0f, 1.0f) - 0.5f, dv = std::fmod(v * 10.0f, 1.0f) - 0.5f;
             return du * du + dv * dv < 0.09f ? yellow : green;
         }},
        {"Chevron", [=](float u, float v) {
             return std::fmod(u * 4.0f + std::fabs(v - 0.5f) * 4.0f, 1.0f) < 0.5f ? navy : Color{0.75f, 0.78f, 0.82f, 1};
         }},
    };
    for (const auto& d : trucks) Resources::Add<Texture2D>("Livery", d.name, Paint(d.name, 128, 128, d.painter));

    const std::vector<Design> buses = {
        {"BusCity", [=](float, float v) { return Band(v, 0.25f, 0.45f) > 0 ? green : cream; }},
        {"BusExpress", [=](float u, float v) { return v < 0.3f + 0.4f * u ? red : kWhite; }},
        {"BusTour", [=](float u, float v) {
             return Band(v, 0.2f, 0.3f) + Band(v, 0.4f, 0.5f) > 0 ? orange : Mix(navy, Color{0.2f, 0.4f, 0.8f, 1}, u);
         }},
    };
    for (const auto& d : buses) Resources::Add<Texture2D>("LiveryBus", d.name, Paint(d.name, 128, 64, d.painter));
}

constexpr int kPosterWidth = 1024, kPosterHeight = 512;

/// The billboard's own poster: a haulage firm's advert, big enough to read from the road.
std::vector<uint8_t> PaintHaulagePoster() {
    constexpr float kW = kPosterWidth, kH = kPosterHeight;
    PictureCanvas c(static_cast<int>(kW), static_cast<int>(kH));
    const Color yellow{0.98f, 0.80f, 0.10f, 1}, navy{0.07f, 0.12f, 0.30f, 1}, red{0.82f, 0.12f, 0.10f, 1};
    // Sky over a road, the firm's truck on it.
    c.FillRows([&](float v) { return Mix({0.55f, 0.78f, 0.97f, 1}, {0.92f, 0.96f, 1.0f, 1}, v); });
    c.Rect(0, 330, kW, 372, {0.22f, 0.22f, 0.24f, 1});
    for (float x = 40; x < kW; x += 110) c.Rect(x, 349, x + 56, 355, {1, 1, 1, 1});
    DrawSideTruck(c, {red, {0.96f, 0.96f, 0.96f, 1}, SideTruck::Body::Box, 3}, 44, 342, 420);
    const PictureFont bold(true), regular(false);
    bold.Draw(c, "H", 44 + 150, 265, 120, red, TextAlign::Center);  // the firm's mark on the box
    // The firm's name in a navy panel beside the truck, its promise on a yellow band below.
    c.Rect(500, 50, kW - 52, 318, navy);
    bold.Draw(c, "HALDEN", 736, 160, bold.Fit("HALDEN", 118, 430), yellow, TextAlign::Center);
    bold.Draw(c, "HAULAGE", 736, 270, bold.Fit("HAULAGE", 96, 430), {1, 1, 1, 1}, TextAlign::Center);
    c.Rect(0, 372, kW, kH, yellow);
    regular.Draw(c, "Your load, our road", kW / 2, 458, regular.Fit("Your load, our road", 76, kW - 120), navy,
                 TextAlign::Center);
    // A border of warning stripes, as a billboard's frame is painted.
    constexpr int kBorder = 26;
    const Color black{0.1f, 0.1f, 0.1f, 1};
    for (int y = 0; y < kPosterHeight; ++y) {
        const bool edgeRow = y < kBorder || y >= kPosterHeight - kBorder;
        for (int x = 0; x < kPosterWidth; ++x) {
            if (!edgeRow && x == kBorder) x = kPosterWidth - kBorder;  // past the picture to the right edge
            c.Blend(x, y, (x + y) / 32 % 2 == 0 ? yellow : black, 1.0f);
        }
    }
    return c.ToRgb();
}

/// Painted once per run of the program: content registers afresh for every new engine.
std::shared_ptr<Texture2D> HaulagePoster() {
    static const std::vector<uint8_t> pixels = PaintHaulagePoster();
    return RgbTexture("ads", kPosterWidth, kPosterHeight, pixels);
}

void RegisterAds() {
    // The billboards' picture until a downloaded one arrives.
    auto picture = HaulagePoster();
    auto material = std::make_shared<Material>(ShaderKind::Unlit, "ads");
    material->SetMainTexture(picture);
    Resources::Add<Texture2D>("", "ads", picture);
    Resources::Add<Material>("", "ads", material);
}

void RegisterRims() {
    // Rim models: the same size as the trucks' own, told apart by their spokes.
    struct Rim {
        const char* name;
        int spokes;
        float spokeWidth;
        float dish;  ///< how far the hub stands out, metres
    };
    const Rim rims[] = {{"Rim_Classic", 6, 0.05f, 0.02f}, {"Rim_Star", 5, 0.09f, 0.05f}, {"Rim_Mesh", 12, 0.025f, 0.0f},
                        {"Rim_Deep", 8, 0.04f, 0.1f}};
    for (const Rim& rim : rims) {
        Rim r = rim;
        Resources::Add<Template>("Rims", r.name, MakeTemplate(r.name, [r] {
            MeshKit kit(1);
            kit.AddCylinder(0, Vector3::zero, 0.32f, 0.3f, Vector3::zero, 18);
            kit.AddCylinder(0, {r.dish, 0, 0}, 0.09f, 0.36f, Vector3::zero, 10);
            for (int i = 0; i < r.spokes; ++i)
                kit.AddBox(0, {r.dish * 0.5f, 0, 0}, {0.32f, r.spokeWidth, 0.58f},
                           {180.0f * static_cast<float>(i) / static_cast<float>(r.spokes), 0, 0});
            auto* root = GameObject::Create(r.name);
            root->AddComponent<MeshFilter>()->SetSharedMesh(kit.Bake(r.name));
            root->AddComponent<MeshRenderer>()->SetSharedMaterial(MakeMaterial("Rims", {0.486f, 0.486f, 0.486f, 1}));
            return root;
        }));
    }
}

void RegisterWordList() {
    // One word a line; the chat and name filter masks these.
    auto words = std::make_shared<TextAsset>();
    words->name = "badword";
    words->text = "damn\nhell\ncrap\nshit\nfuck\nbitch\nbastard\nasshole\nidiot\nmoron\nstupid\njerk\ndickhead\nwanker\n";
    Resources::Add<TextAsset>("", "badword", words);
}

}  // namespace

void RegisterGeneratedPictures() {
    RegisterFlipbooks();
    RegisterLiveries();
    RegisterAds();
    RegisterRims();
    RegisterWordList();
    RegisterSceneryPictures();
    RegisterHudPictures();
}

}  // namespace kv
