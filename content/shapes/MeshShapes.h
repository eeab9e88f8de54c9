#pragma once
// Small mesh makers for the authored models: cylinders, extruded side profiles, and a kit that
// bakes many placed pieces into one mesh with a sub-mesh per material slot.
#include "platform/rendering.h"

#include <span>

namespace kv {

/// A closed cylinder along the x axis, centred on the origin: smooth sides, flat caps.
std::shared_ptr<Mesh> CreateCylinder(float radius, float length, int segments = 16);
/// A convex side profile (points in the z-y plane, either winding) extruded along x over
/// `width`, centred on x = 0: a cab, a bonnet, a tank end seen from the side.
std::shared_ptr<Mesh> CreateExtrusion(std::span<const Vector2> profileZY, float width);

/// Pieces placed by position, rotation and scale, each in a material slot; Bake gives one
/// mesh with a sub-mesh per slot, in slot order.
class MeshKit {
public:
    explicit MeshKit(int slots) : pieces_(static_cast<std::size_t>(slots)) {}
    void Add(int slot, std::shared_ptr<const Mesh> mesh, Vector3 position, Vector3 scale = Vector3::one,
             Vector3 euler = Vector3::zero);
    void AddBox(int slot, Vector3 position, Vector3 size, Vector3 euler = Vector3::zero);
    void AddCylinder(int slot, Vector3 position, float radius, float length, Vector3 euler = Vector3::zero,
                     int segments = 12);
    bool empty() const;
    std::shared_ptr<Mesh> Bake(std::string name) const;

private:
    std::vector<std::vector<CombineInstance>> pieces_;
};

/// An object with that mesh and materials under `parent`.
GameObject* AddMeshObject(std::string name, Transform* parent, std::shared_ptr<Mesh> mesh,
                          std::vector<std::shared_ptr<Material>> materials, Vector3 localPosition = Vector3::zero);

std::shared_ptr<Material> MakeMaterial(std::string name, Color color, ShaderKind shader = ShaderKind::Standard);

}  // namespace kv
