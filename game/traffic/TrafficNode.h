#pragma once
// The authoring side of the lanes: the marker on waypoint objects, the tool that lays several
// parallel lanes along a curve of control points, and the one-number traffic tool. None of them
// acts during play; map builders use them to make lanes.
#include "game/traffic/TrafficPath.h"

#include <string>
#include <vector>

namespace kv {

/// Marks a waypoint object. An editor draws it as a light-green box (0.4, 1, 0.4) 2 x 4 x 2 m
/// centred 2 m above the waypoint, and selected as a darker one (0, 0.7, 0) 2 x 6 x 2 m, 3 m up.
class TrafficNode : public Component {
public:
    struct Marker {
        Color color;
        Vector3 size;    ///< m
        Vector3 centre;  ///< m above the waypoint, local
    };
    static constexpr Marker kMarker{{0.4f, 1.0f, 0.4f, 1.0f}, {2, 4, 2}, {0, 2, 0}};
    static constexpr Marker kSelectedMarker{{0.0f, 0.7f, 0.0f, 1.0f}, {2, 6, 2}, {0, 3, 0}};
};

enum class LaneFlowMode { OneWayForward = 0, TwoWay_SplitByCenter = 1 };

/// Makes a lane object `name` under `parent`: a TrafficPath whose waypoints are children "W0",
/// "W1", ... at `points` (world positions, driving order), each marked with a TrafficNode.
TrafficPath* CreateTrafficPath(const std::string& name, Transform* parent, const std::vector<Vector3>& points,
                               TrafficDirection direction = TrafficDirection::LeftHandTraffic);

/// Lays `laneCount` parallel lanes along a curve through `controlPoints`.
class TrafficMultiPathTool : public Component {
public:
    static constexpr float Y_OFFSET = 0.0f;  ///< m added to every waypoint's height

    int laneCount = 2;            ///< lanes side by side
    float laneSpacing = 4.5f;     ///< m between neighbouring lanes
    float nodeSpacing = 15.0f;    ///< m between a lane's waypoints
    float globalOffset = 0.0f;    ///< m, every lane moved this far to the right
    TrafficDirection childTrafficDirection = TrafficDirection::LeftHandTraffic;  ///< given to the lanes
    LaneFlowMode laneFlow = LaneFlowMode::OneWayForward;
    bool rightSideGoesBackward = true;  ///< two-way: the lanes right of the centre run backward
    bool editMode = false;              ///< authoring only
    std::vector<Vector3> controlPoints; ///< world positions the curve passes through
    float tangentSmooth = 0.15f;        ///< 0 a polyline, 0.5 a Catmull-Rom curve

    /// The curve, sampled every `nodeSpacing` metres along it (the last point always included).
    std::vector<Vector3> SampleCentre() const;
    /// The waypoints of lane `lane` (0 the leftmost), in its driving order.
    std::vector<Vector3> LanePoints(int lane) const;
    /// Replaces the lanes below this object by fresh ones, "Lane0", "Lane1", ... from the left.
    std::vector<TrafficPath*> GenerateLanes();
};

/// How many cars a traffic set-up asks for; a setting only.
class TrafficTool : public Component {
public:
    int trafficCount = 0;  ///< cars
};

}  // namespace kv
