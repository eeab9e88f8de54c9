#pragma once
// The interface font: DejaVu Sans baked by stb_truetype into one atlas (Latin-1), white with the
// glyph coverage in alpha, so text draws through the same textured path as images. One per engine.
#include "engine/core/Engine.h"
#include "platform/rendering.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Font final : public EngineService {
public:
    static constexpr float kBakedSize = 48.0f;  ///< pixel height the atlas is baked at
    static constexpr int kFirst = 32, kCount = 224;  // U+0020..U+00FF
    /// Where Debian (fonts-dejavu-core) and other systems keep DejaVu Sans, tried in order.
    static constexpr const char* kRegularPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                    "/usr/share/fonts/TTF/DejaVuSans.ttf"};
    static constexpr const char* kBoldPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                 "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};

    /// The engine's font, baked on first use; its atlas is empty when the font file is missing.
    static Font& Of(Engine& engine);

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

private:
    void Load();
    std::shared_ptr<Texture2D> atlas_;
    std::vector<Glyph> glyphs_;
    float ascent_ = kBakedSize * 0.8f, descent_ = kBakedSize * 0.2f, lineGap_ = 0.0f;
};

}  // namespace kv
