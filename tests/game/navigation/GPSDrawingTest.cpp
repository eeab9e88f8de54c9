// The two GPS drawings: the route ribbon's quads, texture rows and arrows, and the network
// ribbon's one quad per stored connection.
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoad.h"
#include "game/navigation/GPSRoute.h"
#include "tests/support/SceneFixture.h"

#include <vector>

namespace kv::test {
namespace {

class GPSDrawing : public SceneFixture {
protected:
    GPSNode* Node(const char* name, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<GPSNode>();
    }
    static TemplatePtr Arrow() {
        return MakeTemplate("Arrow", [] { return GameObject::Create("Arrow"); });
    }
    static const Mesh* MeshOf(Component* c) {
        auto* filter = c->GetComponent<MeshFilter>();
        return filter ? filter->sharedMesh().get() : nullptr;
    }
};

TEST_F(GPSDrawing, ARouteOfThreeNodesIsFourQuadsWithArrowsOnlyBetweenNodes) {
    // Node-to-node segments of 29 m (one arrow at its middle) and 100 m (six, every 15 m).
    GPSNode* a = Node("A", {0, 0, 0});
    GPSNode* b = Node("B", {0, 0, 29});
    GPSNode* c = Node("C", {0, 0, 129});
    a->ConnectTo(b, true);
    b->ConnectTo(c, true);
    auto* dest = GameObject::Create("Depot");
    dest->SetTag("Teleport");
    dest->transform()->SetPosition({0, 0, 140});
    auto* truck = GameObject::Create("Truck");
    truck->transform()->SetPosition({0, 0, -5});
    GPSManager* gps = GameObject::Create("GPSManager")->AddComponent<GPSManager>();
    gps->Player = truck;

    auto* object = GameObject::Create("GPSRoute");
    object->SetActive(false);
    auto* route = object->AddComponent<GPSRoute>();
    route->arrowPrefab = Arrow();
    object->SetActive(true);  // wakes with a truck and a destination: the route is built at once
    ASSERT_TRUE(route->routeBuilt);
    const Mesh* mesh = MeshOf(route);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 16);
    EXPECT_EQ(mesh->uv().front().y, 0.0f);
    EXPECT_EQ(mesh->uv().back().y, 4.0f);
    ASSERT_EQ(route->routeArrows.size(), 7u);
    EXPECT_NEAR(route->routeArrows[0]->transform()->position().z, 14.5f, 1e-3f);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(route->routeArrows[static_cast<std::size_t>(j + 1)]->transform()->position().z, 29.0f + 15.0f * j,
                    1e-3f);
    ASSERT_TRUE(route->playerArrow);
    EXPECT_EQ(route->playerArrow->name(), "PlayerArrow");

    // Within 10 m of the goal the player arrow stays where it was.
    engine->Tick();
    truck->transform()->SetPosition({0, 0, 135});
    engine->Tick();
    const Vector3 held = route->playerArrow->transform()->position();
    truck->transform()->SetPosition({1, 0, 136});
    engine->Tick();
    EXPECT_EQ(route->playerArrow->transform()->position(), held);

    // Rebuilt onto a shorter route and back: each time the arrows the new route needs, where it
    // needs them, and no others left in the folder.
    const struct {
        std::vector<GPSNode*> path;
        std::vector<float> arrowsAt;  // z of each arrow
    } rebuilds[] = {
        {{a, b}, {14.5f}},
        {{a, b, c}, {14.5f, 29, 44, 59, 74, 89, 104}},
    };
    for (const auto& rebuild : rebuilds) {
        SCOPED_TRACE(rebuild.path.size());
        route->FindPathCallback(rebuild.path);
        engine->Tick();  // destroyed arrows go at the end of the frame
        ASSERT_EQ(route->routeArrows.size(), rebuild.arrowsAt.size());
        for (std::size_t i = 0; i < rebuild.arrowsAt.size(); ++i)
            EXPECT_NEAR(route->routeArrows[i]->transform()->position().z, rebuild.arrowsAt[i], 1e-3f);
        EXPECT_EQ(route->arrowFolder->transform()->childCount(), static_cast<int>(rebuild.arrowsAt.size()) + 1)
            << "the route's arrows and the player's";
    }
}

TEST_F(GPSDrawing, TheNetworkRibbonDrawsEveryStoredConnection) {
    // Made one frame after it starts; with no manager yet, only the warning.
    auto* road = GameObject::Create("GPSRoad")->AddComponent<GPSRoad>();
    engine->TickFrames(2);
    EXPECT_TRUE(Logged("GPSManager belum punya node cukup"));
    EXPECT_EQ(MeshOf(road), nullptr);

    Node("A", {0, 0, 0})->ConnectTo(Node("B", {0, 0, 50}), true);
    GameObject::Create("GPSManager")->AddComponent<GPSManager>();
    road->GenerateRoad();
    const Mesh* mesh = MeshOf(road);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount(), 8);  // a two-way link: a quad from each end
    EXPECT_EQ(mesh->triangles().size(), 12u);
    EXPECT_EQ(mesh->uv()[3], Vector2(1, 1));
}

}  // namespace
}  // namespace kv::test
