#pragma once
// The whole road network as one flat ribbon just above the nodes: a quad per stored connection
// (a two-way link is drawn from each end), made once, a frame after the object starts. The
// object stays at the origin: the mesh is in world coordinates.
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/sequence.h"

#include <memory>
#include <vector>

namespace kv {

class GPSRoad : public Component {
public:
    float roadWidth = 7.0f;                    ///< ribbon width, metres
    float yOffset = 0.02f;                     ///< above the node positions, metres
    std::shared_ptr<Material> roadMaterial;    ///< given to the renderer when set
    Ref<MeshFilter> meshFilter;
    Ref<MeshRenderer> meshRenderer;

    /// Builds the ribbon from the GPS manager's nodes; a log line when nothing was made.
    void GenerateRoad();
    /// One quad from a to b, `width` wide, textured (0,0) (1,0) (0,1) (1,1).
    static void AddQuad(Vector3 a, Vector3 b, float width, std::vector<Vector3>& verts, std::vector<int>& tris,
                        std::vector<Vector2>& uvs, int& index);

    void Start() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence GenerateNextFrame();

    static constexpr auto inspected = InspectList(
        InspectField("roadWidth", &GPSRoad::roadWidth),
        InspectField("yOffset", &GPSRoad::yOffset),
        InspectField("meshFilter", &GPSRoad::meshFilter),
        InspectField("meshRenderer", &GPSRoad::meshRenderer));
};

}  // namespace kv
