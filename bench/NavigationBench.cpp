// The GPS's costs: a route search over a large road graph, and rebuilding the route ribbon
// (its mesh, and its mesh with the arrows) for a long route.
#include "content/scenes/PlayRoute.h"
#include "engine/core/Engine.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kv {
namespace {

GPSNode* Node(Vector3 at) {
    auto* go = GameObject::Create("Node");
    go->transform()->SetPosition(at);
    return go->AddComponent<GPSNode>();
}

// A 400 x 250 grid of two-way links (100,000 nodes), searched from one corner to the other:
// the search meets nearly every node before the goal. Without a manager (0) the
// search walks the nodes' own links; with one, on its packed index of the graph (1), and the
// first search after a change, which packs the graph anew (2).
void BM_FindPathOnAGraphOf100000Nodes(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    constexpr int kWide = 400, kDeep = 250;
    std::vector<GPSNode*> grid;
    grid.reserve(kWide * kDeep);
    for (int z = 0; z < kDeep; ++z)
        for (int x = 0; x < kWide; ++x) {
            GPSNode* n = Node({x * 50.0f, 0, z * 50.0f});
            if (x > 0) n->ConnectTo(grid.back(), true);
            if (z > 0) n->ConnectTo(grid[grid.size() - kWide], true);
            grid.push_back(n);
        }
    const int mode = static_cast<int>(state.range(0));
    GPSManager* gps = mode > 0 ? GameObject::Create("GPSManager")->AddComponent<GPSManager>() : nullptr;
    std::size_t hops = 0;
    for (auto _ : state) {
        if (mode == 2) grid[kWide * kDeep / 2]->connections.back().bidirectional = true;  // an edit, however small
        auto path = GPSManager::FindPath(grid.front(), grid.back());
        hops = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["route_nodes"] = static_cast<double>(hops);
    if (gps) state.counters["index_builds"] = static_cast<double>(gps->graphIndexBuilds());
}
BENCHMARK(BM_FindPathOnAGraphOf100000Nodes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 2,000-node route, nodes 20 m apart along a winding road: the ribbon's mesh alone (0), the
// whole rebuild with one arrow per segment (1) as the game makes it, and the whole rebuild onto
// the route and its first half by turns (2): about a thousand arrows moved and a thousand made
// or destroyed each time.
void BM_RouteRibbonRebuildOf2000Nodes(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    std::vector<GPSNode*> path;
    for (int i = 0; i < 2000; ++i) {
        const float a = static_cast<float>(i) * 0.05f;
        path.push_back(Node({i * 20.0f, 0, 200.0f * Mathf::Sin(a)}));
        if (i > 0) path[path.size() - 2]->ConnectTo(path.back(), true);
    }
    auto* truck = GameObject::Create("Truck");
    auto* dest = GameObject::Create("Depot");
    dest->SetTag("Teleport");
    dest->transform()->SetPosition(path.back()->transform()->position() + Vector3(10, 0, 0));
    auto* gps = GameObject::Create("GPSManager")->AddComponent<GPSManager>();
    gps->Player = truck;
    auto* object = GameObject::Create("GPSRoute");
    object->SetActive(false);
    auto* route = object->AddComponent<GPSRoute>();
    route->routeMaterial = RouteMaterial();
    const int mode = static_cast<int>(state.range(0));
    const bool withArrows = mode > 0;
    const std::vector<GPSNode*> half(path.begin(), path.begin() + path.size() / 2);
    bool whole = false;
    if (withArrows) route->arrowPrefab = RouteArrow();
    object->SetActive(true);
    engine.Tick();
    for (auto _ : state) {
        whole = mode != 2 || !whole;
        if (withArrows) route->FindPathCallback(whole ? path : half);
        else route->BuildMesh();
        state.PauseTiming();
        engine.Tick();  // the old arrows go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["quads"] = static_cast<double>(route->meshFilter->sharedMesh()->vertexCount() / 4);
    state.counters["arrows"] = static_cast<double>(route->routeArrows.size());
}
BENCHMARK(BM_RouteRibbonRebuildOf2000Nodes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
