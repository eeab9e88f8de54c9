#pragma once
// One lane of road: its waypoints in driving order and the lanes a car may take after its end.
// The map builder fills it; spawning cars along it comes with the traffic.
#include "platform/engine.h"

#include <vector>

namespace kv {

enum class TrafficDirection { LeftHandTraffic = 0, RightHandTraffic = 1 };

class TrafficPath : public Component {
public:
    TrafficDirection trafficDirection = TrafficDirection::LeftHandTraffic;
    std::vector<Ref<Transform>> waypoints;  ///< in driving order
    std::vector<Ref<TrafficPath>> nextPaths;
    bool skipEndpoints = true;
    int skipStartNodes = 1;
    int skipEndNodes = 1;
    bool alignToPathDirection = true;
    bool editMode = false;

    void Inspect(Inspector& inspector) override {
        inspector.Field("waypoints", static_cast<int>(waypoints.size()));
        inspector.BeginList("nextPaths");
        for (const auto& p : nextPaths) inspector.Field("", p);
        inspector.EndList();
    }
};

}  // namespace kv
