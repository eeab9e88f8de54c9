/*
 * Hands out a mesh that is either shared or private: SetSharedMesh stores the caller's pointer,
 * and mesh() replaces it with a copy on first access, so edits don't reach the shared one.
 */
#include "platform/rendering.h"

namespace kv {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    own_ = false;
}

Mesh* MeshFilter::mesh() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        own_ = true;
    } else if (!own_) {
        auto copy = std::make_shared<Mesh>(*mesh_);
        copy->name += " Instance";
        mesh_ = std::move(copy);
        // With own_ set, later calls return this same copy.
        own_ = true;
    }
    return mesh_.get();
}

void MeshFilter::Inspect(Inspector& inspector) {
    inspector.Field("mesh", mesh_ ? std::string_view(mesh_->name) : std::string_view());
    inspector.Field("vertexCount", mesh_ ? mesh_->vertexCount() : 0);
}

}  // namespace kv
