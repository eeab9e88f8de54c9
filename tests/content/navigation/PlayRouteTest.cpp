// The road network under the minimap of the real play scene: drawn by the minimap camera and by
// no other, so the chase view and the mirrors show the roads bare and the route on them.
#include "game/navigation/GPSRoad.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "tests/support/GameFixture.h"

namespace kv::test {
namespace {

class RoadNetwork : public GameFixture {};

TEST_F(RoadNetwork, OnlyTheMinimapCameraDrawsIt) {
    Prefs().SetInt("mirror", 1);  // the truck's mirror cameras on
    OpenPlay("Offline");
    engine->TickFrames(5);
    GameObject* road = At("GPSRoad");
    ASSERT_TRUE(road);
    auto* filter = road->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    EXPECT_GT(filter->sharedMesh()->vertexCount(), 4 * 10) << "a band along the map's roads";
    EXPECT_EQ(road->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::Off)
        << "a shadow would show it in every view";
    const int bit = 1 << road->layer();
    ASSERT_EQ(road->layer(), LayerMask::NameToLayer("Minimap"));
    const int gps = 1 << LayerMask::NameToLayer("GPS");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_TRUE(truck);
    int mirrors = 0;
    for (Camera* camera : FindObjectsOfType<Camera>(true)) {
        SCOPED_TRACE(camera->gameObject()->name());
        const bool minimap = camera->gameObject()->name() == "MinimapCamera";
        EXPECT_EQ((camera->cullingMask & bit) != 0, minimap);
        EXPECT_NE(camera->cullingMask & gps, 0) << "the route is drawn by every camera";
        if (camera->transform()->IsChildOf(truck->transform())) ++mirrors;
    }
    EXPECT_GE(mirrors, 1) << "the truck's own cameras were checked too";
}

}  // namespace
}  // namespace kv::test
