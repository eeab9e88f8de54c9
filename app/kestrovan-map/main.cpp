// kestrovan-map: checks a map description and reports every problem with its place in the file.
#include "tools/world/MapDescription.h"

#include <cstdio>
#include <string>

// Prints whatever problems the check reports, then turns the outcome into an exit status: 2 for
// wrong usage or when no map came back, 1 for a map with problems, 0 for one without.
int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "check") {
        std::fprintf(stderr, "usage: kestrovan-map check FILE\n");
        return 2;
    }
    const std::string file = argv[2];
    kv::MapCheck check = kv::CheckMapFile(file);
    for (const auto& line : kv::FormatProblems(file, check)) std::printf("%s\n", line.c_str());
    if (!check.map) return 2;
    if (!check.problems.empty()) {
        // Adds the problems that were counted but not listed: 100 listed and 20 unlisted print as
        // 120.
        std::printf("%s: %zu problem(s)\n", file.c_str(), check.problems.size() + check.unlisted);
        return 1;
    }
    const auto& m = *check.map;
    std::printf("%s: ok: '%s', %.1f km of road in %zu roads, %zu lanes, %zu GPS nodes, %zu destinations\n",
                file.c_str(), m.name.c_str(), m.RoadLength() / 1000.0, m.roads.size(), m.lanes.size(),
                m.gpsNodes.size(), m.destinations.size());
    return 0;
}
