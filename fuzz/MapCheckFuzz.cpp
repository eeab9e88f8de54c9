// The map description reader and checker on any bytes: it never crashes, and what it accepts
// stays within the bounds the builder can build (samples per road, waypoints of the map).
#include "content/world/MapBuilder.h"
#include "tools/world/MapDescription.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::MapCheck check = kv::CheckMap(std::string_view(reinterpret_cast<const char*>(data), size));
    if (check.problems.size() > kv::MapLimits::kListedProblems) std::abort();
    (void)kv::FormatProblems("fuzz.json", check);
    if (!check.ok()) return 0;
    const kv::MapDescription& map = *check.map;
    std::size_t waypoints = 0;
    for (const kv::MapRoad& road : map.roads)
        if (road.Sampled().size() > kv::MapLimits::kSampledPerRoad) std::abort();
    for (const kv::MapLane& lane : map.lanes)
        for (const kv::MapRoad& road : map.roads)
            if (road.id == lane.road) waypoints += kv::LaneWaypoints(road, lane).size();
    if (waypoints > kv::MapLimits::kWaypoints) std::abort();
    return 0;
}
