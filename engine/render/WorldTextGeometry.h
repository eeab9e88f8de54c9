#pragma once
// The world texts one camera draws, as triangles in world space, far to near, in runs that
// share an atlas: what a backend draws after the scene's opaque meshes, depth tested, not
// writing depth. Built on the CPU so that it is the same for every backend (and for tests).
#include "platform/rendering.h"

#include <array>
#include <memory>
#include <vector>

namespace kv {

struct WorldTextVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct WorldTextBatch {
    std::shared_ptr<const Texture2D> texture;
    std::size_t first = 0;  ///< index of the first vertex
    std::size_t count = 0;  ///< vertices, three per triangle
};

/// A glyph's quad: bottom-left, top-left, top-right, bottom-right as read.
struct WorldGlyph {
    std::array<WorldTextVertex, 4> corners;
    std::shared_ptr<const Texture2D> texture;
};

class WorldTextGeometry {
public:
    /// Rebuilds from every enabled WorldText on an active object in the camera's culling mask,
    /// nearer than its far plane and not faded out.
    void Build(const Camera& camera);
    const std::vector<WorldTextVertex>& vertices() const { return vertices_; }
    const std::vector<WorldTextBatch>& batches() const { return batches_; }
    /// The texts that drew at least one glyph, far to near.
    const std::vector<const WorldText*>& drawn() const { return drawn_; }

    /// One text's glyphs in world space for `camera`, its fade applied; empty when it draws
    /// nothing from there.
    static std::vector<WorldGlyph> Glyphs(const WorldText& text, const Camera& camera);

private:
    std::vector<WorldTextVertex> vertices_;
    std::vector<WorldTextBatch> batches_;
    std::vector<const WorldText*> drawn_;
};

}  // namespace kv
