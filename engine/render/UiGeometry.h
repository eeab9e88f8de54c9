#pragma once
// The interface as triangles in screen pixels (bottom-left origin, y up), back to front: what a
// backend draws over the scene. Images are quads (or fans for a radial fill), texts are glyph
// quads from the Font's atlas. Built on the CPU so that it is the same for every backend.
#include "platform/rendering.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

/// A run of triangles that share a texture (null: plain colour).
struct UiBatch {
    std::shared_ptr<const Texture2D> texture;
    std::size_t first = 0;  ///< index of the first vertex
    std::size_t count = 0;  ///< vertices, three per triangle
};

class UiGeometry {
public:
    /// Rebuilds from every canvas of the loaded scenes.
    void Build();
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }

    /// The filled part of an image's rectangle, as a polygon around the fill's centre (for radial
    /// fills) or the cropped rectangle; in the rectangle's own 0..1 coordinates.
    static std::vector<Vector2> FillPolygon(const Image& image);

private:
    void AddImage(const Image& image);
    void AddText(const Text& text);
    void AddQuad(const std::array<Vector2, 4>& corners, Rect uv, Color color, const std::shared_ptr<const Texture2D>& texture);
    void AddTriangle(UiVertex a, UiVertex b, UiVertex c, const std::shared_ptr<const Texture2D>& texture);

    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
};

}  // namespace kv
