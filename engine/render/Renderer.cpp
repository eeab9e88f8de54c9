/*
 * Manages a renderer's material slots and computes a mesh's bounds in world space. Slots hold
 * shared materials until material() or materials() asks for one to change; the slot then gets its
 * own copy, so the other users of the shared one are unaffected. own_ runs parallel to materials_
 * and marks the slots already copied, so both must change together.
 */
#include "platform/rendering.h"

namespace kv {

namespace {
const char* ShadowModeName(ShadowCastingMode m) {
    switch (m) {
        case ShadowCastingMode::Off: return "Off";
        case ShadowCastingMode::On: return "On";
        case ShadowCastingMode::TwoSided: return "TwoSided";
        case ShadowCastingMode::ShadowsOnly: return "ShadowsOnly";
    }
    return "On";
}
}  // namespace

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

// Replaces slot 0 only, creating it if needed. Clearing the flag makes the next material() call
// copy the new material.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        own_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        own_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    own_.assign(materials_.size(), false);
}

// Copies on the first call only; later calls return the same copy. The slot owns it, so the
// pointer lasts only as long as something holds that material.
Material* Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!own_[0]) {
        auto copy = std::make_shared<Material>(*materials_[0]);
        copy->name += " (Instance)";
        materials_[0] = std::move(copy);
        own_[0] = true;
    }
    return materials_[0].get();
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i] && !own_[i]) {
            auto copy = std::make_shared<Material>(*materials_[i]);
            copy->name += " (Instance)";
            materials_[i] = std::move(copy);
            own_[i] = true;
        }
        // An empty slot gives a null entry, so the indexes match the slots.
        out.push_back(materials_[i].get());
    }
    return out;
}

void Renderer::Inspect(Inspector& inspector) {
    inspector.Field("enabled", enabled());
    inspector.Field("shadowCastingMode", ShadowModeName(shadowCastingMode));
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("materials");
    for (const auto& m : materials_) {
        inspector.BeginObject("");
        if (m) m->Inspect(inspector);
        inspector.EndObject();
    }
    inspector.EndList();
}

// An empty box at the origin stands for no filter, no mesh or no vertices.
Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh() || filter->sharedMesh()->vertexCount() == 0) return {};
    const Bounds local = filter->sharedMesh()->bounds();
    Matrix4x4 m = transform()->localToWorldMatrix();
    // Starts as a point at the transformed centre and grows over all eight corners, since rotation
    // can make any of them the outermost. A cube of half size 1 turned 45 degrees about z reaches
    // about 1.41 in x and y.
    Bounds world{m.MultiplyPoint3x4(local.center), Vector3::zero};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the signs: i = 5 gives +x, -y, +z.
        Vector3 corner{i & 1 ? local.extents.x : -local.extents.x, i & 2 ? local.extents.y : -local.extents.y,
                       i & 4 ? local.extents.z : -local.extents.z};
        world.Encapsulate(m.MultiplyPoint3x4(local.center + corner));
    }
    return world;
}

}  // namespace kv
