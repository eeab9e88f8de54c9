/*
 * Bakes one font file into a texture atlas and a table of glyph quads on the first call of Of(),
 * then serves lookups from that table. stb_truetype works with y down and rows from the top, while
 * the engine has y up and rows from the bottom, so Load() flips the bitmap, the quads and the
 * texture coordinates together; changing one alone would misplace the text.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

namespace kv {

namespace {
constexpr int kAtlasSize = 1024;
}  // namespace

Font& Font::Of(Engine& engine) {
    Font& f = engine.Service<Font>();
    if (!f.atlas_) f.Load();
    return f;
}

void Font::Load() {
    // Set before anything can fail, so Of() does not search the disk again after a failed load;
    // loaded() tells the difference, since glyphs_ is filled last.
    atlas_ = std::make_shared<Texture2D>(1, 1);
    atlas_->name = "DejaVuSans";
    std::vector<unsigned char> ttf;
    for (const char* path : kRegularPaths) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            ttf.assign(std::istreambuf_iterator<char>(in), {});
            break;
        }
    }
    if (ttf.empty()) {
        Log::Error("[Font] DejaVu Sans was not found (install fonts-dejavu-core); text is not drawn");
        return;
    }
    std::vector<unsigned char> coverage(kAtlasSize * kAtlasSize);
    std::vector<stbtt_bakedchar> baked(kCount);
    if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedSize, coverage.data(), kAtlasSize, kAtlasSize, kFirst, kCount,
                             baked.data()) == 0) {
        Log::Error("[Font] The font could not be baked");
        return;
    }
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, ttf.data(), 0)) {
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        // The scale maps ascent minus descent to kBakedSize, so ascent_ + descent_ comes to about
        // 48. The library gives descent as a negative number, hence the sign change below.
        float s = stbtt_ScaleForPixelHeight(&info, kBakedSize);
        ascent_ = a * s;
        descent_ = -d * s;
        lineGap_ = g * s;
    }
    // Atlas rows bottom to top like every texture: row y of the bitmap lands at height-1-y.
    atlas_->Reinitialize(kAtlasSize, kAtlasSize, TextureFormat::RGBA32);
    std::vector<Color32> px(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x)
            px[static_cast<std::size_t>(kAtlasSize - 1 - y) * kAtlasSize + x] = {255, 255, 255,
                                                                               coverage[y * kAtlasSize + x]};
    (void)atlas_->SetPixels32(px);
    atlas_->Apply();
    glyphs_.resize(kCount);
    for (int i = 0; i < kCount; ++i) {
        const stbtt_bakedchar& b = baked[i];
        Glyph& g = glyphs_[i];
        g.x0 = b.xoff;
        g.x1 = b.xoff + (b.x1 - b.x0);
        // With yoff -30 and a height of 40, y0 is -10 and y1 is 30.
        g.y0 = -(b.yoff + (b.y1 - b.y0));  // y up: the glyph's bottom below the baseline
        g.y1 = -b.yoff;
        g.u0 = b.x0 / float(kAtlasSize);
        g.u1 = b.x1 / float(kAtlasSize);
        // Follows the flipped rows: a glyph in bitmap rows 0 to 256 gets v0 0.75 and v1 1.
        g.v0 = 1.0f - b.y1 / float(kAtlasSize);
        g.v1 = 1.0f - b.y0 / float(kAtlasSize);
        g.advance = b.xadvance;
    }
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    // The table starts at kFirst: 'A' (65) is entry 33, and the fallback '?' (63) is entry 31.
    // Needs loaded() to be true.
    if (cp < static_cast<uint32_t>(kFirst) || cp >= static_cast<uint32_t>(kFirst + kCount)) cp = '?';
    return glyphs_[cp - kFirst];
}

}  // namespace kv
