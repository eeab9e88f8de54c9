#pragma once
// The text typefaces: DejaVu faces baked by stb_truetype into one atlas each (Latin-1), white
// with the glyph coverage in alpha, so text draws through the same textured path as images.
// A Text names its face (Text::font); each face is baked once per engine, on first use.
#include "engine/core/Engine.h"
#include "platform/rendering.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Font final {
public:
    static constexpr float kBakedSize = 48.0f;  ///< pixel height the atlas is baked at
    static constexpr int kFirst = 32, kCount = 224;  // U+0020..U+00FF
    /// Where Debian (fonts-dejavu-core, fonts-dejavu-extra) and other systems keep the faces,
    /// tried in order.
    static constexpr const char* kRegularPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                    "/usr/share/fonts/TTF/DejaVuSans.ttf"};
    static constexpr const char* kBoldPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                 "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};
    static constexpr const char* kCondensedBoldPaths[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSansCondensed-Bold.ttf"};

    /// The faces by the names a Text or the theme gives: the regular face is the default.
    static constexpr const char* kRegular = "DejaVuSans";
    static constexpr const char* kBold = "DejaVuSans-Bold";
    static constexpr const char* kCondensedBold = "DejaVuSansCondensed-Bold";
    /// Every face name, the default first.
    static std::span<const char* const> Names();
    /// Whether `name` is a face (empty means the default, and is one).
    static bool IsKnown(std::string_view name);

    /// The engine's face of that name, baked on first use. An unknown name, or a face whose file
    /// is missing, gives the regular face with one warning; its atlas is empty (nothing drawn)
    /// only when the regular face is missing too.
    static Font& Of(Engine& engine, std::string_view name = {});

    /// The face this is (the regular one's name when it stands in for another).
    const std::string& name() const { return name_; }
    bool loaded() const { return !glyphs_.empty(); }
    const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }

    struct Glyph {
        float x0, y0, x1, y1;  ///< quad relative to the pen on the baseline, y up, at kBakedSize
        float u0, v0, u1, v1;
        float advance;
    };
    /// A code point outside the atlas comes back as '?'.
    const Glyph& glyph(uint32_t codepoint) const;
    float ascent() const { return ascent_; }    ///< above the baseline at kBakedSize
    float descent() const { return descent_; }  ///< below it, positive
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    /// Bakes the first readable file of `paths`; false (and nothing baked) when none is.
    bool Load(std::string name, std::span<const char* const> paths);

private:
    std::string name_;
    std::shared_ptr<Texture2D> atlas_;
    std::vector<Glyph> glyphs_;
    float ascent_ = kBakedSize * 0.8f, descent_ = kBakedSize * 0.2f, lineGap_ = 0.0f;
};

}  // namespace kv
