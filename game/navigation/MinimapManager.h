#pragma once
// The heading-up radar on the driving screen: the round map turns with the truck's heading, the
// player arrow keeps pointing up, and every map marker is placed on the disc by its direction
// and its distance, clamped to the rim. One per scene: a second one makes Instance none.
#include "platform/ui.h"

namespace kv {

class MinimapMarker;

class MinimapManager : public Component {
public:
    Ref<GameObject> Player;         ///< the truck; the radar idles without it
    float radarDistance = 10.0f;    ///< world radius shown on the disc, metres, before `scale`
    float scale = 1.0f;             ///< multiplier on radarDistance
    Ref<RectTransform> mapRect;     ///< the panel's own rectangle, the part that turns
    Ref<RectTransform> innerMap;    ///< the round map image, child "InnerMap"
    Ref<RectTransform> mapArrow;    ///< the player arrow, child "MapArrow"
    Ref<RectTransform> markerGroup; ///< parent of every marker, child "MarkerGroup"
    float innerMapRadius = 0.0f;    ///< the disc's radius, interface units

    /// The scene's one manager; none when there is none or more than one (that logs an error).
    static MinimapManager* Instance();

    /// Places one marker on the disc; every marker calls it once a frame.
    void checkIn(MinimapMarker& marker);
    /// Horizontal distance (x and z only) from the truck, metres; 0 without a truck.
    float distanceToPlayer(const Vector3& other) const;
    RectTransform* InnerMapComponent() const { return innerMap; }
    RectTransform* MarkerGroup() const { return markerGroup; }

    void Awake() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    static inline const PerRun<Ref<MinimapManager>> instance_;

    static constexpr auto inspected = InspectList(
        InspectField("Player", &MinimapManager::Player),
        InspectField("radarDistance", &MinimapManager::radarDistance),
        InspectField("scale", &MinimapManager::scale),
        InspectField("mapRect", &MinimapManager::mapRect),
        InspectField("innerMap", &MinimapManager::innerMap),
        InspectField("mapArrow", &MinimapManager::mapArrow),
        InspectField("markerGroup", &MinimapManager::markerGroup),
        InspectField("innerMapRadius", &MinimapManager::innerMapRadius));
};

}  // namespace kv
