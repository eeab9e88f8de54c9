/*
 * Puts generated geometry on scene objects and manages their children. AttachWorldMesh reuses or
 * adds the components it needs and fills the collider through ToPhysicsMesh. The other two
 * functions touch only the hierarchy.
 */
#include "tools/world/WorldMesh.h"

namespace kv {

PhysicsMeshPtr ToPhysicsMesh(const Mesh& mesh) {
    auto out = std::make_shared<PhysicsMesh>();
    out->vertices = mesh.vertices();
    out->triangles = mesh.triangles();
    return out;
}

MeshRenderer* AttachWorldMesh(GameObject* go, std::shared_ptr<Mesh> mesh,
                              std::vector<std::shared_ptr<Material>> materials, bool convexCollider) {
    auto* filter = go->GetComponent<MeshFilter>();
    if (!filter) filter = go->AddComponent<MeshFilter>();
    auto* renderer = go->GetComponent<MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<MeshRenderer>();
    auto* collider = go->GetComponent<MeshCollider>();
    if (!collider) collider = go->AddComponent<MeshCollider>();
    // Has to come before the move below, which empties the pointer. With a null mesh the collider
    // keeps its old shape, while the filter is still set to null.
    if (mesh) {
        collider->SetConvex(convexCollider);
        collider->SetIsTrigger(false);
        collider->SetSharedMesh(ToPhysicsMesh(*mesh));
    }
    filter->SetSharedMesh(std::move(mesh));
    if (!materials.empty()) renderer->SetSharedMaterials(std::move(materials));
    return renderer;
}

Transform* GetOrCreateChild(Transform* parent, const std::string& name) {
    // A child that already exists keeps its position.
    if (Transform* t = parent->Find(name)) return t;
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(Vector3::zero);
    return go->transform();
}

// The loop ends only because immediate destruction lowers childCount; a deferred destroy would
// leave it spinning.
void ClearChildren(Transform* parent) {
    while (parent->childCount() > 0) Object::DestroyImmediate(parent->GetChild(parent->childCount() - 1)->gameObject());
}

}  // namespace kv
