/*
 * Applies blend shapes to a mesh on the CPU and derives bounds from the result. weights_ grows
 * when a weight is set, so it may be shorter than the mesh's shape list; the getter reads missing
 * entries as 0. DeformedVertices starts from a copy of the mesh's vertices, and bounds()
 * recomputes them on each call.
 */
#include "platform/rendering.h"

namespace kv {

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    int count = mesh_ ? mesh_->blendShapeCount() : 0;
    if (index < 0 || index >= count) {
        Log::Warning("[SkinnedMeshRenderer] {}: blend shape {} does not exist (the mesh has {})", name(), index, count);
        return;
    }
    if (index >= static_cast<int>(weights_.size())) weights_.resize(static_cast<std::size_t>(index) + 1, 0.0f);
    weights_[index] = weight;
}

std::vector<Vector3> SkinnedMeshRenderer::DeformedVertices() const {
    if (!mesh_) return {};
    std::vector<Vector3> v = mesh_->vertices();
    // Both limits matter: weights_ may be shorter than the shape list, or longer if the mesh now
    // has fewer shapes.
    for (int s = 0; s < static_cast<int>(weights_.size()) && s < mesh_->blendShapeCount(); ++s) {
        if (weights_[s] == 0.0f) continue;
        const auto& d = mesh_->GetBlendShapeDeltas(s);
        // Weights are percentages: 100 adds the full delta, 25 a quarter of it.
        float f = weights_[s] / 100.0f;
        for (std::size_t i = 0; i < v.size() && i < d.size(); ++i) v[i] += d[i] * f;
    }
    return v;
}

Bounds SkinnedMeshRenderer::bounds() const {
    auto v = DeformedVertices();
    if (v.empty()) return {};
    Matrix4x4 m = transform()->localToWorldMatrix();
    // Seeded with a real vertex, so the box doesn't take in the world origin.
    Bounds b{m.MultiplyPoint3x4(v[0]), Vector3::zero};
    for (const Vector3& p : v) b.Encapsulate(m.MultiplyPoint3x4(p));
    return b;
}

void SkinnedMeshRenderer::Inspect(Inspector& inspector) {
    Renderer::Inspect(inspector);
    inspector.Field("mesh", mesh_ ? std::string_view(mesh_->name) : std::string_view());
    inspector.BeginObject("blendShapeWeights");
    for (int i = 0; mesh_ && i < mesh_->blendShapeCount(); ++i)
        inspector.Field(mesh_->GetBlendShapeName(i), GetBlendShapeWeight(i));
    inspector.EndObject();
}

}  // namespace kv
