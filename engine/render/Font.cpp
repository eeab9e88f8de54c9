/*
 * Turns a TrueType file into a glyph atlas with quads and metrics, and keeps one finished face per
 * requested name in an engine service. Of() looks in the cache first, then calls Load(), and falls
 * back to the regular face when the name is unknown or its files cannot be loaded. Load() reads
 * the file, bakes coverage, copies it flipped into the texture and fills the glyph table last, so
 * loaded() tells whether all of that succeeded.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <map>

namespace kv {

namespace {
constexpr int kAtlasSize = 1024;

constexpr const char* kNames[] = {Font::kRegular, Font::kBold, Font::kCondensedBold};

std::span<const char* const> PathsOf(std::string_view name) {
    if (name == Font::kBold) return Font::kBoldPaths;
    if (name == Font::kCondensedBold) return Font::kCondensedBoldPaths;
    return Font::kRegularPaths;
}

// The faces baked so far, by the name asked for: a stand-in is kept under the name it stands for,
// so its warning is given once.
struct FontCache final : EngineService {
    std::map<std::string, std::unique_ptr<Font>, std::less<>> faces;
};

// The first path that opens ends the search; an empty result tells Load() there is nothing to
// bake.
std::vector<unsigned char> ReadFirst(std::span<const char* const> paths) {
    for (const char* path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (in) return {std::istreambuf_iterator<char>(in), {}};
    }
    return {};
}
}  // namespace

std::span<const char* const> Font::Names() { return kNames; }

bool Font::IsKnown(std::string_view name) {
    if (name.empty()) return true;
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

// The result is cached even when loading failed, so a missing file is neither searched for nor
// logged again under that name. Faces are held by unique_ptr, so the returned reference stays good
// while other faces are added to the map.
Font& Font::Of(Engine& engine, std::string_view name) {
    if (name.empty()) name = kRegular;
    auto& cache = engine.Service<FontCache>().faces;
    if (auto it = cache.find(name); it != cache.end()) return *it->second;
    auto face = std::make_unique<Font>();
    if (!IsKnown(name)) {
        Log::Warning("[Font] There is no face '{}' (the faces are DejaVuSans, DejaVuSans-Bold and "
                     "DejaVuSansCondensed-Bold); DejaVuSans is drawn instead",
                     name);
        (void)face->Load(kRegular, kRegularPaths);
    } else if (!face->Load(std::string(name), PathsOf(name))) {
        if (name == kRegular) {
            Log::Error("[Font] DejaVu Sans was not found (install fonts-dejavu-core); text is not drawn");
        } else {
            Log::Warning("[Font] {} was not found (install fonts-dejavu-core and fonts-dejavu-extra); DejaVuSans is "
                         "drawn instead",
                         name);
            (void)face->Load(kRegular, kRegularPaths);
        }
    }
    Font& ref = *face;
    cache.emplace(std::string(name), std::move(face));
    return ref;
}

// Starts from a 1 x 1 atlas and no glyphs, so after a failure atlas() is still not null and
// loaded() is false.
bool Font::Load(std::string name, std::span<const char* const> paths) {
    name_ = std::move(name);
    atlas_ = std::make_shared<Texture2D>(1, 1);
    atlas_->name = name_;
    glyphs_.clear();
    std::vector<unsigned char> ttf = ReadFirst(paths);
    if (ttf.empty()) return false;
    std::vector<unsigned char> coverage(kAtlasSize * kAtlasSize);
    std::vector<stbtt_bakedchar> baked(kCount);
    if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedSize, coverage.data(), kAtlasSize, kAtlasSize, kFirst, kCount,
                             baked.data()) == 0) {
        Log::Error("[Font] The face {} could not be baked", name_);
        return false;
    }
    // If this fails the face is still used, with the ascent, descent and line gap it already had.
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, ttf.data(), 0)) {
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        float s = stbtt_ScaleForPixelHeight(&info, kBakedSize);
        ascent_ = a * s;
        // The font gives the descent as a negative number below the baseline; the sign is turned
        // so that lineHeight() can add it.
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
        // The baker measures y downwards from the baseline. A glyph with yoff -26 and 36 rows gets
        // y1 = 26 and y0 = -10: it hangs 10 below the baseline.
        g.x0 = b.xoff;
        g.x1 = b.xoff + (b.x1 - b.x0);
        g.y0 = -(b.yoff + (b.y1 - b.y0));  // y up: the glyph's bottom below the baseline
        g.y1 = -b.yoff;
        g.u0 = b.x0 / float(kAtlasSize);
        g.u1 = b.x1 / float(kAtlasSize);
        // v is turned over to match the flipped rows: bitmap rows 0 to 256 of 1024 become v 0.75
        // to 1. Change this only together with the copy loop above.
        g.v0 = 1.0f - b.y1 / float(kAtlasSize);
        g.v1 = 1.0f - b.y0 / float(kAtlasSize);
        g.advance = b.xadvance;
    }
    return true;
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    // '?' is 63, itself within the range, so the index becomes 31. The face must be loaded: with
    // no glyphs there is no entry to return, not even for '?'.
    if (cp < static_cast<uint32_t>(kFirst) || cp >= static_cast<uint32_t>(kFirst + kCount)) cp = '?';
    return glyphs_[cp - kFirst];
}

}  // namespace kv
