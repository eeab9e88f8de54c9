#pragma once
// Pictures painted by code with words on them: the house adverts and the billboard's own poster.
// A canvas of pixels (x right, y down from the top-left corner while painting), shapes, and
// text set in DejaVu Sans from the system's fonts, turned into a texture at the end.
#include "platform/rendering.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class PictureCanvas {
public:
    PictureCanvas(int width, int height, Color background = Color::black);

    int width() const { return width_; }
    int height() const { return height_; }
    Color At(int x, int y) const;

    /// Every pixel from its position (u right, v down, both 0..1 at the pixel's centre).
    void Fill(const std::function<Color(float u, float v)>& painter);
    /// Every row in one colour from its height (v down, 0..1): skies and other gradients.
    void FillRows(const std::function<Color(float v)>& painter);
    /// The rectangle [x0, x1) x [y0, y1), clipped to the canvas, blended by the colour's alpha.
    void Rect(float x0, float y0, float x1, float y1, Color color);
    /// A filled circle, its edge smoothed over a pixel.
    void Disc(float cx, float cy, float radius, Color color);
    /// Mixes `color` into one pixel by `coverage` (0..1) times its alpha; outside is ignored.
    void Blend(int x, int y, Color color, float coverage);

    /// The picture's bytes as an opaque texture holds them: rows bottom to top, RGB.
    std::vector<uint8_t> ToRgb() const;
    /// The picture as an opaque texture.
    std::shared_ptr<Texture2D> ToTexture(std::string name, FilterMode filter = FilterMode::Bilinear) const;

private:
    int width_, height_;
    std::vector<Color> pixels_;
};

/// An opaque texture of `width` x `height` from bytes laid out as PictureCanvas::ToRgb gives them.
std::shared_ptr<Texture2D> RgbTexture(std::string name, int width, int height, std::vector<uint8_t> rgb,
                                      FilterMode filter = FilterMode::Bilinear);

enum class TextAlign { Left, Center, Right };

/// DejaVu Sans, regular or bold, read from the system's font folder. When the file is missing
/// the font is empty: it logs once, measures nothing and draws nothing.
class PictureFont {
public:
    explicit PictureFont(bool bold);
    ~PictureFont();
    PictureFont(const PictureFont&) = delete;
    PictureFont& operator=(const PictureFont&) = delete;

    bool loaded() const;
    /// Width of UTF-8 `text` at `pixelHeight` (the font's ascent to descent).
    float Measure(std::string_view text, float pixelHeight) const;
    /// `pixelHeight` lowered as far as needed for `text` to fit in `maxWidth`.
    float Fit(std::string_view text, float pixelHeight, float maxWidth) const;
    /// Draws `text` on the baseline at `baseline`, starting at, centred on or ending at `x`.
    void Draw(PictureCanvas& canvas, std::string_view text, float x, float baseline, float pixelHeight,
              Color color, TextAlign align = TextAlign::Left) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

/// The look of a truck seen from its left side, for the adverts.
struct SideTruck {
    enum class Body { Box, Tank, Tipper, Flatbed };
    Color cab;
    Color cargo;
    Body body = Body::Box;
    int axles = 3;  ///< wheels along the side: one front, the rest at the rear
};
/// Draws the truck facing right with its wheels on `ground`, `length` pixels from its tail at `x`.
void DrawSideTruck(PictureCanvas& canvas, const SideTruck& truck, float x, float ground, float length);

}  // namespace kv
