/*
 * Rasterises a rim mesh on the CPU into a square pixel buffer and wraps the result in a texture
 * and sprite. The mesh is first measured to find its radius and the front of its barrel, which set
 * the scale and decide which triangles are lit. A dark disc is laid down, then the triangles are
 * painted over it from far to near, so no depth buffer is needed. Each triangle has one flat
 * shade, and pixels outside both disc and mesh stay transparent.
 */
#include "game/customisation/RimPicture.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kv {

std::shared_ptr<const Sprite> PaintRimPicture(const Mesh& mesh, std::string name, int size, Color metal) {
    const auto& v = mesh.vertices();
    float radius = 0.0f;
    for (const Vector3& p : v) radius = std::max(radius, std::sqrt(p.y * p.y + p.z * p.z));
    // An empty mesh, or one lying wholly on the axle, has radius 0; using 1 keeps the scale below
    // from dividing by zero.
    if (radius <= 0.0f) radius = 1.0f;
    // The tyre round the rim takes the outer part of the picture.
    const float tyre = radius * 1.45f;
    // The barrel's outer face: what stands out of it (spokes, hub) is the design, lit; the face
    // itself is the dark dish behind them.
    float barrelFront = -1e9f;
    // Vertices within the outer 5% of the radius count as barrel, and the largest x among them is
    // its front.
    for (const Vector3& p : v)
        if (std::sqrt(p.y * p.y + p.z * p.z) >= radius * 0.95f) barrelFront = std::max(barrelFront, p.x);
    const float half = static_cast<float>(size) * 0.5f;
    const float scale = half / tyre;
    // With size 128 and radius 0.5, half is 64, tyre 0.725 and scale about 88.3, so a rim point at
    // z = 0.5 lands near x = 108, leaving the rest up to 128 for the tyre.
    auto pixelOf = [&](const Vector3& p) { return Vector2{half + p.z * scale, half + p.y * scale}; };

    std::vector<Color> pixels(static_cast<std::size_t>(size * size), Color{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres are mapped to -1..1: at size 128, x = 0 gives (0.5 - 64) / 64, about
            // -0.99. The grey then fades by a quarter from the centre to the edge.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r <= 1.0f) {
                const float k = 1.0f - 0.25f * r;
                pixels[static_cast<std::size_t>(y * size + x)] = Color{0.07f * k, 0.07f * k, 0.08f * k, 1.0f};
            }
        }

    // Far faces first, so that the hub and the spokes standing out cover the barrel behind them.
    std::vector<int> tris = mesh.triangles();
    std::vector<std::size_t> order(tris.size() / 3);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sum of the three x values sorts just as their mean would, so the division is spared.
    auto depth = [&](std::size_t t) {
        return v[static_cast<std::size_t>(tris[t * 3])].x + v[static_cast<std::size_t>(tris[t * 3 + 1])].x +
               v[static_cast<std::size_t>(tris[t * 3 + 2])].x;
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth(a) < depth(b); });
    for (std::size_t t : order) {
        const Vector3 a = v[static_cast<std::size_t>(tris[t * 3])], b = v[static_cast<std::size_t>(tris[t * 3 + 1])],
                      c = v[static_cast<std::size_t>(tris[t * 3 + 2])];
        const Vector3 normal = Vector3::Cross(b - a, c - a).normalized();
        // The small margin keeps triangles level with the barrel's front from being lit as spokes.
        const bool standsOut = (a.x + b.x + c.x) / 3.0f > barrelFront + 0.004f;
        // The absolute value makes the light independent of winding: 0.55 for a face seen edge on,
        // up to 1.0 for one square to the axle.
        const float light = standsOut ? 0.55f + 0.45f * std::fabs(normal.x) : 0.3f;
        const Color shade{metal.r * light, metal.g * light, metal.b * light, 1.0f};
        const Vector2 pa = pixelOf(a), pb = pixelOf(b), pc = pixelOf(c);
        // Twice the signed area. Dividing the weights below by it cancels the sign, so triangles
        // of either winding are filled.
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
        if (std::fabs(area) < 1e-6f) continue;  // edge on
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
        const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
        const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // w0 and w1 are the weights of a and b, and c has the remainder. Pixel centres
                // exactly on an edge count as inside, so neighbouring triangles leave no gap
                // there; the later one wins.
                const float w0 = ((pb.x - p.x) * (pc.y - p.y) - (pc.x - p.x) * (pb.y - p.y)) / area;
                const float w1 = ((pc.x - p.x) * (pa.y - p.y) - (pa.x - p.x) * (pc.y - p.y)) / area;
                if (w0 < 0.0f || w1 < 0.0f || w0 + w1 > 1.0f) continue;
                pixels[static_cast<std::size_t>(y * size + x)] = shade;
            }
    }

    auto texture = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texture->SetPixel(x, y, pixels[static_cast<std::size_t>(y * size + x)]);
    texture->Apply();
    // The name is assigned here before the next statement moves it into the sprite.
    texture->name = name;
    return std::make_shared<const Sprite>(Sprite{std::move(name), texture, {0, 0, static_cast<float>(size), static_cast<float>(size)}});
}

}  // namespace kv
