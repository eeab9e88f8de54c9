#pragma once
// One world object's mark on the radar: a widget below the radar's marker group that the radar
// places each frame by where the object is.
#include "platform/ui.h"

namespace kv {

class MinimapMarker : public Component {
public:
    Ref<Transform> target;     ///< the world object marked; the marker's own place when unset
    float markerSize = 24.0f;  ///< interface units

    /// Where the marked object is, world metres.
    Vector3 worldPosition() const;
    void Show(bool shown);
    /// On the disc, interface units from its centre: the anchored position of a marker anchored
    /// at the marker group's centre (the interface lays out by it), else the local position.
    void SetLocalPosition(const Vector3& position);
    Vector3 localPosition() const;

    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    Ref<Graphic> graphic_;

    static constexpr auto inspected = InspectList(
        InspectField("target", &MinimapMarker::target),
        InspectField("markerSize", &MinimapMarker::markerSize));
};

}  // namespace kv
