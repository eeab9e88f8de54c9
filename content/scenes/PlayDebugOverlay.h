#pragma once
// The play scene's debug overlay: lines over the 3D view that show the map's hidden structure,
// the roadside camera points (frustum and sphere), the GPS graph (nodes and their links) and the
// traffic lanes (waypoints in driving order, a chevron on each stretch pointing the way). F3 or
// the console (`call DebugOverlay DebugOverlay Toggle`) switches it.
#include "platform/engine.h"
#include "platform/rendering.h"

namespace kv {

class DebugOverlay final : public Component {
public:
    static inline const Color kGpsColor{0.1f, 0.9f, 1.0f, 0.9f};
    static inline const Color kLaneColor{1.0f, 0.2f, 0.8f, 0.9f};
    static constexpr float kLift = 0.4f;  ///< m above the road, so the lines are not in it

    bool isShowing = false;
    int selectedNode = -1;  ///< the camera point drawn as selected, by its number; -1 none

    void Toggle() { isShowing = !isShowing; }
    void Show(bool on) { isShowing = on; }
    void Select(int node) { selectedNode = node; }

    void Update() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    void DrawCinematicPoints() const;
    void DrawGpsGraph() const;
    void DrawTrafficLanes() const;
};

/// The overlay's object "DebugOverlay" in the play scene.
void BuildDebugOverlay();

}  // namespace kv
