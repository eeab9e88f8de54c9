/*
 * Picks the local lights whose range ends nearest to the eye and packs them into flat arrays for
 * the scene shader, whose program must already be in use when they are uploaded.
 */
#include "engine/render/gl/GlLights.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kv {

std::vector<Light*> NearestLocalLights(const Vector3& eye) {
    std::vector<std::pair<float, Light*>> found;
    for (Light* l : FindObjectsOfType<Light>()) {
        // The intensity test is a negated comparison so that a NaN is dropped as well.
        if (!l->enabled() || l->type == LightType::Directional || !(l->intensity > 0.0f)) continue;
        // Distance to the edge of the light's range, negative inside it: a light 30 away with
        // range 25 scores 5 and beats one 10 away with range 2, which scores 8.
        float gap = Vector3::Distance(l->transform()->position(), eye) - std::max(l->range, 0.0f);
        found.emplace_back(gap, l);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Light*> out;
    for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(kMaxLocalLights); ++i)
        out.push_back(found[i].second);
    return out;
}

void UploadLocalLights(unsigned program, const std::vector<Light*>& lights) {
    std::array<float, kMaxLocalLights * 4> pos{}, spot{};
    std::array<float, kMaxLocalLights * 3> color{};
    const auto count = std::min(lights.size(), static_cast<std::size_t>(kMaxLocalLights));
    for (std::size_t i = 0; i < count; ++i) {
        const Light& l = *lights[i];
        Vector3 p = l.transform()->position();
        Vector3 d = l.transform()->forward();
        Color c = l.color * l.intensity;
        // -2 lies below any cosine, so the shader can tell a point light by it; a 60 degree spot
        // gets cos 30, about 0.866.
        float cosHalf = l.type == LightType::Spot ? std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad)
                                                  : -2.0f;
        // The floor of 0.01 keeps the shader from dividing by a zero range.
        std::copy_n(std::array{p.x, p.y, p.z, std::max(l.range, 0.01f)}.begin(), 4, pos.begin() + 4 * i);
        std::copy_n(std::array{d.x, d.y, d.z, cosHalf}.begin(), 4, spot.begin() + 4 * i);
        std::copy_n(std::array{c.r, c.g, c.b}.begin(), 3, color.begin() + 3 * i);
    }
    const auto n = static_cast<GLsizei>(count);
    glUniform1i(glGetUniformLocation(program, "uPointCount"), n);
    if (n == 0) return;
    glUniform4fv(glGetUniformLocation(program, "uPointPos"), n, pos.data());
    glUniform4fv(glGetUniformLocation(program, "uPointSpot"), n, spot.data());
    glUniform3fv(glGetUniformLocation(program, "uPointColor"), n, color.data());
}

}  // namespace kv
