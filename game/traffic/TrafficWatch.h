#pragma once
// A look at the traffic from outside, for soak runs and the console: how many cars drive, how
// many spawned and whether any spawned onto another, whether a car sank below the road, and
// the longest a car stood stuck. Off until Begin; it changes nothing it looks at.
#include "platform/engine.h"

#include <vector>

namespace kv {

class TrafficManager;

class TrafficWatch : public Component {
public:
    static constexpr float kBelowRoad = 1.0f;  ///< m under the road surface that counts as fallen through

    int activeCars = 0;       ///< cars driving this frame
    int maxActiveCars = 0;    ///< the most at once
    int pooledCars = 0;       ///< cars in all the pools
    int spawns = 0;           ///< activations seen
    int spawnOverlaps = 0;    ///< activations onto another car's footprint
    int belowRoadFrames = 0;  ///< car-frames spent below the road surface
    float lowestClearance = 0.0f;  ///< m, the least height of a car over the road seen (negative: below)
    float maxStuckSeconds = 0.0f;  ///< s, the longest stuck time of any car
    float maxStandSeconds = 0.0f;  ///< s, the longest any car stood below 0.32 m/s, stops included
    float watchedSeconds = 0.0f;   ///< s since Begin

    /// Starts (or restarts) counting from now.
    void Begin();
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    struct Seen {
        Ref<GameObject> car;
        bool active = false;
        float standing = 0.0f;
    };
    bool OverlapsAnother(const GameObject* car) const;
    float Clearance(const GameObject* car) const;
    std::vector<Seen> cars_;

    static constexpr auto inspected = InspectList(
        InspectField("activeCars", &TrafficWatch::activeCars),
        InspectField("maxActiveCars", &TrafficWatch::maxActiveCars),
        InspectField("pooledCars", &TrafficWatch::pooledCars),
        InspectField("spawns", &TrafficWatch::spawns),
        InspectField("spawnOverlaps", &TrafficWatch::spawnOverlaps),
        InspectField("belowRoadFrames", &TrafficWatch::belowRoadFrames),
        InspectField("lowestClearance", &TrafficWatch::lowestClearance),
        InspectField("maxStuckSeconds", &TrafficWatch::maxStuckSeconds),
        InspectField("maxStandSeconds", &TrafficWatch::maxStandSeconds),
        InspectField("watchedSeconds", &TrafficWatch::watchedSeconds));
};

}  // namespace kv
