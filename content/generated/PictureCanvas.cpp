/*
 * Holds pictures as rows of float colours, top row first, and draws shapes, text and a side-view
 * truck into them. Disc and the glyphs go through Blend, which clips and mixes by coverage,
 * whereas Rect rounds to whole pixels and does its own clipping. A finished canvas leaves as RGB
 * bytes with the rows reversed, either raw or wrapped in a texture. Text needs a font file found
 * at construction; without one, measuring gives 0 and drawing does nothing.
 */
#include "content/generated/PictureCanvas.h"

#include "engine/render/Font.h"
#include "platform/utf8.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kv {

// The pixel store is sized from the clamped members, not the arguments, so width_ and height_ must
// be declared before pixels_. The minimum of 1 also keeps the divisions in Fill and FillRows away
// from zero.
PictureCanvas::PictureCanvas(int width, int height, Color background)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

// Reading outside the canvas yields the clear colour, so callers may sample past an edge.
Color PictureCanvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

// The painter receives pixel centres as fractions, v growing downward: a width of 4 gives u =
// 0.125, 0.375, 0.625, 0.875. Its result replaces the pixel, alpha included, with no blending.
void PictureCanvas::Fill(const std::function<Color(float u, float v)>& painter) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                painter((static_cast<float>(x) + 0.5f) / static_cast<float>(width_),
                        (static_cast<float>(y) + 0.5f) / static_cast<float>(height_));
}

// Calls the painter once per row and copies the result across, which suits vertical gradients.
void PictureCanvas::FillRows(const std::function<Color(float v)>& painter) {
    for (int y = 0; y < height_; ++y) {
        auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
        std::fill(row, row + width_, painter((static_cast<float>(y) + 0.5f) / static_cast<float>(height_)));
    }
}

// Pixels off the canvas are dropped here, which lets Disc and Draw run over the edges unchecked.
// Coverage may arrive below 0 or above 1, as Disc sends it, hence the clamp.
void PictureCanvas::Blend(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float t = std::clamp(coverage, 0.0f, 1.0f) * color.a;
    Color& p = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    // The target's alpha is 1 and the colour's own alpha acts only through t, so an opaque canvas
    // stays opaque. Coverage 0.5 with alpha 0.5 moves the pixel a quarter of the way.
    p = Color::Lerp(p, {color.r, color.g, color.b, 1.0f}, t);
}

void PictureCanvas::Rect(float x0, float y0, float x1, float y1, Color color) {
    // Edges snap to whole pixels and the far one is exclusive: 2.4 to 5.6 fills columns 2 to 5.
    // Rectangles sharing an edge coordinate therefore meet without a gap or an overlap.
    int ix0 = std::max(0, static_cast<int>(std::lround(x0))), ix1 = std::min(width_, static_cast<int>(std::lround(x1)));
    int iy0 = std::max(0, static_cast<int>(std::lround(y0))), iy1 = std::min(height_, static_cast<int>(std::lround(y1)));
    // A rectangle wholly off one side can end up with ix1 below ix0, and std::fill must not get a
    // reversed range. The row loop needs no such test, since it simply does not run.
    if (ix0 >= ix1) return;
    for (int y = iy0; y < iy1; ++y) {
        Color* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        if (color.a >= 1.0f) {
            std::fill(row + ix0, row + ix1, color);
            continue;
        }
        for (int x = ix0; x < ix1; ++x) row[x] = Color::Lerp(row[x], {color.r, color.g, color.b, 1.0f}, color.a);
    }
}

void PictureCanvas::Disc(float cx, float cy, float radius, Color color) {
    // The extra pixel on every side leaves room for the soft rim; Blend discards whatever falls
    // off the canvas.
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // Coverage drops from 1 to 0 over one pixel centred on the radius: for radius 10, a
            // distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0.
            Blend(x, y, color, radius + 0.5f - d);
        }
}

// Writes the bottom row first, so the canvas's top row ends up last in the bytes. Alpha is
// dropped, and a transparent pixel comes out as its bare colour.
std::vector<uint8_t> PictureCanvas::ToRgb() const {
    // Adding 0.5 before the cast rounds to the nearest byte instead of truncating: 0.5 becomes
    // 128.
    auto byte = [](float c) { return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::vector<uint8_t> rgb(pixels_.size() * 3);
    std::size_t out = 0;
    for (int y = height_ - 1; y >= 0; --y) {
        const Color* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            rgb[out++] = byte(row[x].r);
            rgb[out++] = byte(row[x].g);
            rgb[out++] = byte(row[x].b);
        }
    }
    return rgb;
}

std::shared_ptr<Texture2D> PictureCanvas::ToTexture(std::string name, FilterMode filter) const {
    return RgbTexture(std::move(name), width_, height_, ToRgb(), filter);
}

// Expects three tightly packed bytes per pixel, in the row order that ToRgb produces.
std::shared_ptr<Texture2D> RgbTexture(std::string name, int width, int height, std::vector<uint8_t> rgb,
                                      FilterMode filter) {
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24);
    texture->name = std::move(name);
    texture->filterMode = filter;
    (void)texture->LoadRawTextureData(std::move(rgb));
    texture->Apply();
    return texture;
}

// ---------------------------------------------------------------------------------------------

struct PictureFont::Face {
    // stb_truetype keeps a pointer into these bytes rather than a copy, so they must stay alive
    // and unmoved as long as info is used.
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
};

namespace {

/// The code points of UTF-8 text; each byte of a broken sequence reads as '?'.
std::vector<uint32_t> CodePoints(std::string_view text) {
    std::vector<uint32_t> out;
    while (!text.empty()) {
        const Utf8Char c = DecodeUtf8(text);
        out.push_back(c.valid ? c.codePoint : '?');
        // Stepping one byte after a failure lets a good character right behind a bad byte still be
        // read.
        text.remove_prefix(c.valid ? c.length : 1);
    }
    return out;
}

}  // namespace

// Tries the paths in order and keeps the first file that opens, reads completely and parses; a
// failure at any of these moves on to the next path.
PictureFont::PictureFont(bool bold) {
    for (const char* path : bold ? Font::kBoldPaths : Font::kRegularPaths) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) continue;
        auto face = std::make_unique<Face>();
        // The stream was opened at its end, so tellg is the file size. It returns -1 on failure,
        // which would turn into a huge size without the max.
        face->ttf.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(face->ttf.data()), static_cast<std::streamsize>(face->ttf.size()));
        if (!in) face->ttf.clear();
        if (!face->ttf.empty() && stbtt_InitFont(&face->info, face->ttf.data(), 0)) {
            face_ = std::move(face);
            return;
        }
    }
    Log::Error("[Pictures] DejaVu Sans{} was not found (install fonts-dejavu-core); the pictures carry no words",
               bold ? " Bold" : "");
}

PictureFont::~PictureFont() = default;

bool PictureFont::loaded() const { return face_ != nullptr; }

// Adds up pen advances and the kerning between neighbours, the same steps Draw takes, so centred
// and right-aligned text lands where this width says. It is the pen's travel, not the extent of
// the ink.
float PictureFont::Measure(std::string_view text, float pixelHeight) const {
    if (!face_) return 0.0f;
    const float scale = stbtt_ScaleForPixelHeight(&face_->info, pixelHeight);
    const std::vector<uint32_t> cps = CodePoints(text);
    float width = 0.0f;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face_->info, static_cast<int>(cps[i]), &advance, &bearing);
        width += static_cast<float>(advance) * scale;
        if (i + 1 < cps.size())
            width += static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(cps[i]),
                                                                      static_cast<int>(cps[i + 1]))) * scale;
    }
    return width;
}

float PictureFont::Fit(std::string_view text, float pixelHeight, float maxWidth) const {
    float width = Measure(text, pixelHeight);
    // Width grows in proportion to height, so one division suffices: text 200 wide at height 40
    // fits 150 at height 30. Text that already fits is never enlarged, and a zero width, as
    // without a font, returns the height unchanged.
    return width > maxWidth && width > 0.0f ? pixelHeight * maxWidth / width : pixelHeight;
}

void PictureFont::Draw(PictureCanvas& canvas, std::string_view text, float x, float baseline, float pixelHeight,
                       Color color, TextAlign align) const {
    if (!face_ || pixelHeight <= 0.0f) return;
    const float scale = stbtt_ScaleForPixelHeight(&face_->info, pixelHeight);
    float pen = x;
    if (align != TextAlign::Left) pen -= Measure(text, pixelHeight) * (align == TextAlign::Center ? 0.5f : 1.0f);
    const std::vector<uint32_t> cps = CodePoints(text);
    std::vector<unsigned char> coverage;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const int cp = static_cast<int>(cps[i]);
        // The fraction of the pen position goes to the rasteriser and the whole part places the
        // bitmap, so spacing is not rounded per glyph. A pen at 12.3 gives shift 0.3 and column 12
        // plus x0. The box and the bitmap must use the same shift to agree in size.
        const float shift = pen - std::floor(pen);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&face_->info, cp, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // A space has an empty box; it skips the drawing but still advances the pen below.
        if (w > 0 && h > 0) {
            coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            stbtt_MakeCodepointBitmapSubpixel(&face_->info, coverage.data(), w, h, w, scale, scale, shift, 0.0f, cp);
            const int left = static_cast<int>(std::floor(pen)) + x0;
            // y0 is measured downward from the baseline, so it is negative for ink above it:
            // baseline 100 and y0 of -18 start the glyph at row 82.
            const int top = static_cast<int>(std::lround(baseline)) + y0;
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    if (unsigned char a = coverage[static_cast<std::size_t>(row * w + col)])
                        canvas.Blend(left + col, top + row, color, static_cast<float>(a) / 255.0f);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face_->info, cp, &advance, &bearing);
        pen += static_cast<float>(advance) * scale;
        if (i + 1 < cps.size())
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, cp, static_cast<int>(cps[i + 1]))) * scale;
    }
}

// ---------------------------------------------------------------------------------------------

void DrawSideTruck(PictureCanvas& canvas, const SideTruck& truck, float x, float ground, float length) {
    const float u = length / 100.0f;  // the truck is drawn on a 100-unit grid
    // Heights are measured up from the axle line, so the wheels touch the ground at any scale.
    // Length 200 with ground at 300 gives u = 2, a wheel radius of 14, the axle at 286 and the
    // deck at 274.
    const float wheelR = 7.0f * u, axleY = ground - wheelR;
    const Color dark{0.08f, 0.08f, 0.09f, 1}, chassis{0.18f, 0.18f, 0.20f, 1}, glass{0.55f, 0.75f, 0.90f, 1};
    // Chassis rail, then the cargo behind the cab.
    canvas.Rect(x + 2 * u, axleY - 6 * u, x + 96 * u, axleY - 1 * u, chassis);
    const float deck = axleY - 6 * u;
    switch (truck.body) {
        case SideTruck::Body::Tank: {
            // The middle rectangle stops one radius short of each end, and the two discs fill out
            // the rounded ends to 4 and 70 units.
            const float r = 15.0f * u, cy = deck - r;
            canvas.Rect(x + 4 * u + r, cy - r, x + 70 * u - r, cy + r, truck.cargo);
            canvas.Disc(x + 4 * u + r, cy, r, truck.cargo);
            canvas.Disc(x + 70 * u - r, cy, r, truck.cargo);
            canvas.Rect(x + 4 * u + r, cy - r * 0.55f, x + 70 * u - r, cy - r * 0.4f, {1, 1, 1, 0.35f});
            break;
        }
        case SideTruck::Body::Tipper:  // an open bin, deeper at the front, its load heaped over the top
            for (float k = 0; k < 70 * u; k += 1.0f) {
                // The bin is drawn in strips one pixel apart, k being in pixels: its wall rises
                // from 18 units at the tail to nearly 24 by the cab. The load adds 4 units plus a
                // sine hump of up to 3 in the middle.
                const float top = deck - (18.0f + 6.0f * k / (70 * u)) * u;
                canvas.Rect(x + 2 * u + k, top - 4 * u - 3 * u * std::sin(k / (70 * u) * 3.14159f), x + 3 * u + k, top,
                            {0.45f, 0.36f, 0.25f, 1});
                canvas.Rect(x + 2 * u + k, top, x + 3 * u + k, deck, truck.cargo);
            }
            break;
        case SideTruck::Body::Flatbed:  // a low deck carrying two crates
            canvas.Rect(x, deck - 4 * u, x + 72 * u, deck, truck.cargo);
            canvas.Rect(x + 6 * u, deck - 20 * u, x + 30 * u, deck - 4 * u, {0.70f, 0.52f, 0.30f, 1});
            canvas.Rect(x + 36 * u, deck - 16 * u, x + 64 * u, deck - 4 * u, {0.62f, 0.45f, 0.26f, 1});
            break;
        case SideTruck::Body::Box:
            canvas.Rect(x, axleY - 40 * u, x + 72 * u, deck, truck.cargo);
            canvas.Rect(x, axleY - 40 * u, x + 72 * u, axleY - 37 * u, {1, 1, 1, 0.25f});
            break;
    }
    // The cab, its window and bumper.
    canvas.Rect(x + 74 * u, axleY - 36 * u, x + 97 * u, axleY - 4 * u, truck.cab);
    canvas.Rect(x + 84 * u, axleY - 32 * u, x + 95 * u, axleY - 20 * u, glass);
    canvas.Rect(x + 96 * u, axleY - 9 * u, x + 100 * u, axleY - 3 * u, chassis);
    canvas.Rect(x + 97 * u, axleY - 15 * u, x + 99 * u, axleY - 11 * u, {1.0f, 0.92f, 0.6f, 1});
    // Wheels: the front under the cab, the rest toward the tail.
    std::vector<float> wheels = {x + 86 * u};
    // The axle count includes the front one and is at least two. Three axles put wheels at 86, 18
    // and 34 units from the tail.
    for (int k = 1; k < std::max(2, truck.axles); ++k) wheels.push_back(x + (18.0f + 16.0f * static_cast<float>(k - 1)) * u);
    for (float cx : wheels) {
        // Wheels come last so that they cover the chassis rail and the cab's lower edge.
        canvas.Disc(cx, axleY, wheelR, dark);
        canvas.Disc(cx, axleY, wheelR * 0.45f, {0.7f, 0.7f, 0.72f, 1});
    }
}

}  // namespace kv
