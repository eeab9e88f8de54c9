// The route search's rules: hops not metres, first found on ties, one-way links, a route of one
// node, the nearest-node tie and destinations out of range.
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSTool.h"
#include "tests/support/SceneFixture.h"

#include <string>

namespace kv::test {
namespace {

class GPSGraph : public SceneFixture {
protected:
    GPSNode* Node(const std::string& name, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<GPSNode>();
    }
    GameObject* Tagged(const std::string& name, const char* tag, Vector3 at) {
        auto* go = GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition(at);
        return go;
    }
    GPSManager* Manager() { return GameObject::Create("GPSManager")->AddComponent<GPSManager>(); }
    static std::string Names(const std::vector<GPSNode*>& path) {
        std::string s;
        for (GPSNode* n : path) s += n->gameObject()->name();
        return s;
    }
};

TEST_F(GPSGraph, RoutesTakeTheFewestHopsFirstFoundAndFollowOneWayLinks) {
    // A square A-B-C-D-A of two-way links with a very long A-B side; B was linked from A first.
    GPSNode* a = Node("A", {0, 0, 0});
    GPSNode* b = Node("B", {1000, 0, 0});
    GPSNode* c = Node("C", {1000, 0, 10});
    GPSNode* d = Node("D", {0, 0, 10});
    a->ConnectTo(b, true);
    a->ConnectTo(d, true);
    b->ConnectTo(c, true);
    d->ConnectTo(c, true);
    // A one-way spur E -> A.
    GPSNode* e = Node("E", {-10, 0, 0});
    e->ConnectTo(a, false);
    struct Case {
        GPSNode* start;
        GPSNode* goal;
        const char* route;  // empty: no route
    };
    const Case cases[] = {
        {a, b, "AB"},     // one hop however long
        {a, c, "ABC"},    // two routes of two hops: B was found first
        {c, a, "CBA"},    // C's list holds B before D
        {e, c, "EABC"},   // along the one-way link
        {a, e, ""},       // against it
        {c, c, "C"},      // start is goal
        {nullptr, a, ""},
        {a, nullptr, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.start ? k.start->gameObject()->name() : "none") + " to " +
                     (k.goal ? k.goal->gameObject()->name() : "none"));
        EXPECT_EQ(Names(GPSManager::FindPath(k.start, k.goal)), k.route);
    }
}

TEST_F(GPSGraph, NearestNodeTieGoesToTheEarlierNodeAndOutOfRangeDestinationsChangeNothing) {
    GPSNode* first = Node("First", {-5, 0, 0});
    GPSNode* second = Node("Second", {5, 0, 0});
    Tagged("Depot", "Teleport", {0, 0, 0});
    Tagged("Port", "Teleport", {100, 0, 0});
    Tagged("CraneNear", "Crane", {90, 0, 0});
    GPSManager* gps = Manager();
    ASSERT_EQ(gps, GPSManager::Instance());
    ASSERT_EQ(gps->nodes.size(), 2u);
    ASSERT_EQ(gps->destinationPoints.size(), 2u);
    GPSNode* earlier = gps->nodes[0] == first ? first : second;
    EXPECT_EQ(gps->GetNearestNode({0, 0, 0}), earlier);
    EXPECT_EQ(gps->GetNearestNode({4, 0, 0}), second);

    gps->SetDestination(1);
    EXPECT_EQ(gps->currentDestinationIndex, 1);
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        const std::size_t cursor = Log::Capture().Next();
        gps->SetDestination(index);
        EXPECT_EQ(gps->currentDestinationIndex, 1);
        EXPECT_FALSE(Log::Capture().Contains("GPSManager", cursor));
    }
    // A crane is not a destination: choosing it changes nothing.
    gps->Player = Tagged("Truck", "Untagged", {80, 0, 0});
    EXPECT_EQ(gps->GetNearestCrane(gps->Player)->name(), "CraneNear");
    gps->SetDestination(0);
    gps->UpdateDestinationToNearestCrane();
    EXPECT_EQ(gps->currentDestinationIndex, 0);
    gps->SetDestination(gps->destinationPoints[1].get());
    EXPECT_EQ(gps->currentDestinationIndex, 1);
}

TEST_F(GPSGraph, AutoConnectLinksANewNodeToItsNearestNeighbour) {
    auto* root = GameObject::Create("Graph");
    auto* tool = root->AddComponent<GPSTool>();
    auto child = [&](const char* name, Vector3 at) {
        GPSNode* n = Node(name, at);
        n->transform()->SetParent(root->transform());
        return n;
    };
    GPSNode* far = child("Far", {50, 0, 0});
    GPSNode* near = child("Near", {10, 0, 0});
    GPSNode* placed = child("Placed", {0, 0, 0});
    tool->AutoConnectNode(placed);
    EXPECT_TRUE(placed->IsConnectedTo(near));
    EXPECT_FALSE(near->IsConnectedTo(placed));
    tool->defaultConnectionType = ConnectionType::TwoWay;
    tool->AutoConnectNode(far);
    EXPECT_TRUE(far->IsConnectedTo(near));
    EXPECT_TRUE(near->IsConnectedTo(far));
}

}  // namespace
}  // namespace kv::test
