#pragma once
// What the world tools share: a generated mesh put on an object with its renderer and collider.
#include "platform/physics.h"
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

/// The collider's copy of a render mesh: every sub-mesh's triangles in one list.
PhysicsMeshPtr ToPhysicsMesh(const Mesh& mesh);

/// Gives `go` a mesh filter, a renderer and a mesh collider (each added if missing) sharing `mesh`.
/// An empty material list leaves the renderer's materials alone.
MeshRenderer* AttachWorldMesh(GameObject* go, std::shared_ptr<Mesh> mesh,
                              std::vector<std::shared_ptr<Material>> materials, bool convexCollider = false);

/// The child of that name, created at local position zero when missing.
Transform* GetOrCreateChild(Transform* parent, const std::string& name);
/// Destroys every child of `parent` at once, the last first.
void ClearChildren(Transform* parent);

}  // namespace kv
