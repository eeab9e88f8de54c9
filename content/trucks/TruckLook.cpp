/*
 * Builds a simple truck body from three stretched unit boxes and hangs the mesh, with its two
 * materials, on the given object.
 */
#include "content/trucks/TruckLook.h"

namespace kv {

void AddTruckBodyLook(GameObject* body, Color paint) {
    // One mesh, two sub-meshes: the painted cargo box and cab, then the dark chassis.
    auto box = Mesh::CreateBox({1.0f, 1.0f, 1.0f});
    std::vector<CombineInstance> painted{
        {box, 0, Matrix4x4::TRS({0, 0.4f, -1.0f}, Quaternion::identity, {2.5f, 2.6f, 5.0f})},
        {box, 0, Matrix4x4::TRS({0, 0.0f, 2.6f}, Quaternion::identity, {2.4f, 1.8f, 1.8f})},
    };
    // Its top lies at -1.1 + 0.25 = -0.85, so it reaches 0.05 into the painted boxes and leaves no
    // gap.
    std::vector<CombineInstance> chassis{
        {box, 0, Matrix4x4::TRS({0, -1.1f, 0.0f}, Quaternion::identity, {2.2f, 0.5f, 7.4f})},
    };
    Mesh paintedMesh, chassisMesh;
    paintedMesh.CombineMeshes(painted);
    chassisMesh.CombineMeshes(chassis);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "TruckBody";
    // The first pass joins each group of boxes into one mesh; this one keeps the groups apart as
    // sub-meshes 0 and 1. Their order must match the material list below, or paint and chassis
    // swap colours.
    mesh->CombineMeshes(std::vector<CombineInstance>{{std::make_shared<Mesh>(paintedMesh)},
                                                     {std::make_shared<Mesh>(chassisMesh)}},
                        /*mergeSubMeshes=*/false);
    body->AddComponent<MeshFilter>()->SetSharedMesh(mesh);

    auto paintMaterial = std::make_shared<Material>(ShaderKind::Standard, "Paint");
    paintMaterial->SetColor(paint);
    auto chassisMaterial = std::make_shared<Material>(ShaderKind::Standard, "Chassis");
    chassisMaterial->SetColor({0.12f, 0.12f, 0.13f, 1.0f});
    body->AddComponent<MeshRenderer>()->SetSharedMaterials({paintMaterial, chassisMaterial});
}

}  // namespace kv
