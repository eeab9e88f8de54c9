// The route search's rules: metres not hops, first queued on ties, one-way links, a route of one
// node, the nearest-node tie and destinations out of range; the manager's packed index of the
// graph finds the same routes and keeps up with every change to the graph.
#include "game/navigation/GPSGraphIndex.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSTool.h"
#include "tests/support/SceneFixture.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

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

TEST_F(GPSGraph, RoutesTakeTheFewestMetresFirstQueuedOnTiesAndFollowOneWayLinks) {
    // From A to G: two links over a hill at X (189 m) or three along the road by P and Q
    // (100 m); X was linked from A first.
    GPSNode* a = Node("A", {0, 0, 0});
    GPSNode* x = Node("X", {50, 0, 80});
    GPSNode* p = Node("P", {33, 0, 0});
    GPSNode* q = Node("Q", {66, 0, 0});
    GPSNode* g = Node("G", {100, 0, 0});
    a->ConnectTo(x, true);
    x->ConnectTo(g, true);
    a->ConnectTo(p, true);
    p->ConnectTo(q, true);
    q->ConnectTo(g, true);
    // Two ways of the very same length from G to K, by L (linked first) or by R.
    GPSNode* l = Node("L", {150, 0, 10});
    GPSNode* r = Node("R", {150, 0, -10});
    GPSNode* k = Node("K", {200, 0, 0});
    g->ConnectTo(l, true);
    g->ConnectTo(r, true);
    r->ConnectTo(k, true);
    l->ConnectTo(k, true);
    // A one-way spur E -> A.
    GPSNode* e = Node("E", {-10, 0, 0});
    e->ConnectTo(a, false);
    struct Case {
        GPSNode* start;
        GPSNode* goal;
        const char* route;  // empty: no route
    };
    const Case cases[] = {
        {a, g, "APQG"},   // more links, fewer metres
        {g, a, "GQPA"},   // and back
        {a, x, "AX"},     // one link is shortest when nothing shorter leads there
        {g, k, "GLK"},    // a tie: L was queued first from G
        {k, g, "KRG"},    // K's list holds R before L
        {e, g, "EAPQG"},  // along the one-way link
        {a, e, ""},       // against it
        {q, q, "Q"},      // start is goal
        {nullptr, a, ""},
        {a, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start ? c.start->gameObject()->name() : "none") + " to " +
                     (c.goal ? c.goal->gameObject()->name() : "none"));
        EXPECT_EQ(Names(GPSManager::FindPath(c.start, c.goal)), c.route);
    }
    // The manager's packed index finds the same.
    Manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("indexed: ") + (c.start ? c.start->gameObject()->name() : "none") + " to " +
                     (c.goal ? c.goal->gameObject()->name() : "none"));
        EXPECT_EQ(Names(GPSManager::FindPath(c.start, c.goal)), c.route);
    }
}

TEST_F(GPSGraph, TheManagersIndexFindsTheSameRoutesAsTheLinksThemselves) {
    // A tangle of one-way and two-way links with dead ends and unreachable corners, some nodes on
    // an inactive object, every node at one point (all ties) or scattered over a square
    // kilometre; every pair searched without a manager, then with one.
    for (bool scattered : {false, true}) {
        SCOPED_TRACE(scattered ? "scattered" : "all ties");
        StartEngine(nullptr);
        std::mt19937 rng(20261223);
        std::uniform_real_distribution<float> metres(0.0f, 1000.0f);
        std::vector<GPSNode*> nodes;
        for (int i = 0; i < 40; ++i) {
            const Vector3 at = scattered ? Vector3(metres(rng), 0, metres(rng)) : Vector3::zero;
            nodes.push_back(Node(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26), at));
            if (i % 7 == 3) nodes.back()->gameObject()->SetActive(false);
        }
        std::uniform_int_distribution<std::size_t> pick(0, nodes.size() - 1);
        for (int l = 0; l < 70; ++l) nodes[pick(rng)]->ConnectTo(nodes[pick(rng)], rng() % 3 == 0);
        ASSERT_EQ(GPSManager::Instance(), nullptr);
        std::vector<std::string> byLinks;
        for (GPSNode* from : nodes)
            for (GPSNode* to : nodes) byLinks.push_back(Names(GPSManager::FindPath(from, to)));
        GPSManager* gps = Manager();
        std::size_t k = 0;
        int found = 0;
        for (GPSNode* from : nodes)
            for (GPSNode* to : nodes) {
                SCOPED_TRACE(from->gameObject()->name() + " to " + to->gameObject()->name());
                EXPECT_EQ(Names(GPSManager::FindPath(from, to)), byLinks[k]);
                found += byLinks[k++].empty() ? 0 : 1;
            }
        EXPECT_GT(found, 200) << "a graph with routes to compare";
        EXPECT_LT(found, 1600) << "and with goals out of reach";
        EXPECT_EQ(gps->graphIndexBuilds(), 1) << "one index serves every search of an unchanged graph";
    }
}

TEST_F(GPSGraph, TheNextSearchSeesEveryChangeToTheGraph) {
    // A -> B -> C -> D, and a longer way round A -> E -> F -> G -> D.
    GPSNode* a = Node("A", {});
    GPSNode* b = Node("B", {});
    GPSNode* c = Node("C", {});
    GPSNode* d = Node("D", {});
    GPSNode* e = Node("E", {});
    GPSNode* f = Node("F", {});
    GPSNode* g = Node("G", {});
    a->ConnectTo(b, false);
    b->ConnectTo(c, false);
    c->ConnectTo(d, false);
    a->ConnectTo(e, false);
    e->ConnectTo(f, false);
    f->ConnectTo(g, false);
    g->ConnectTo(d, false);
    GPSManager* gps = Manager();
    ASSERT_EQ(Names(GPSManager::FindPath(a, d)), "ABCD");
    // A shortcut through a node that never woke: its going is not announced.
    auto* asleep = GameObject::Create("H");
    asleep->SetActive(false);
    GPSNode* h = asleep->AddComponent<GPSNode>();
    struct Step {
        const char* change;
        std::function<void()> make;
        const char* route;  // from A to D afterwards
    };
    const Step steps[] = {
        {"a one-way shortcut", [&] { a->ConnectTo(d, false); }, "AD"},
        {"the shortcut undone", [&] { a->DisconnectFrom(d); }, "ABCD"},
        {"a link pushed onto the list", [&] { a->connections.push_back({d, false}); }, "AD"},
        {"that link erased from it", [&] { a->connections.erase(a->connections.begin() + 2); }, "ABCD"},
        {"a link turned to another node", [&] { a->connections[0].targetNode = c; }, "ACD"},
        {"and turned back", [&] { a->connections.front().targetNode = b; }, "ABCD"},
        {"C destroyed at the end of the frame", [&] { Object::Destroy(c->gameObject()); engine->Tick(); }, "AEFGD"},
        {"a shortcut through the sleeping node", [&] { a->ConnectTo(h, false); h->ConnectTo(d, false); }, "AHD"},
        {"the sleeping node destroyed", [&] { Object::DestroyImmediate(asleep); }, "AEFGD"},
        {"F's component removed", [&] { Object::DestroyImmediate(f); }, ""},
    };
    for (const Step& step : steps) {  // each change comes after a search on the index
        SCOPED_TRACE(step.change);
        step.make();
        EXPECT_EQ(Names(GPSManager::FindPath(a, d)), step.route);
    }
    const int builds = gps->graphIndexBuilds();
    GPSManager::FindPath(a, d);
    GPSManager::FindPath(a, g);
    EXPECT_EQ(gps->graphIndexBuilds(), builds) << "no change, no new index";
    // Destroyed ends give no route, not even a route of one node.
    GPSNode* gone = Node("Gone", {});
    Object::DestroyImmediate(gone);
    EXPECT_TRUE(GPSManager::FindPath(gone, gone).empty());
    EXPECT_TRUE(GPSManager::FindPath(a, gone).empty());
}

TEST_F(GPSGraph, TwoIndexesOfOneGraphTakeTurnsWithoutLosingNodes) {
    // The nodes remember their slot in one index at a time: a search on the other index packs
    // the graph again instead of missing the nodes the other one took over.
    GPSNode* a = Node("A", {});
    GPSNode* x = Node("X", {});
    GPSNode* g = Node("G", {});
    a->ConnectTo(x, false);
    x->ConnectTo(g, false);
    GPSGraphIndex first, second;
    EXPECT_EQ(Names(first.FindPath(a, g)), "AXG");
    EXPECT_EQ(Names(second.FindPath(g, g)), "G");
    EXPECT_EQ(Names(first.FindPath(a, g)), "AXG");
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
