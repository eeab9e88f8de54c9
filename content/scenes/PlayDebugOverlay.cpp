/*
 * Draws the map's otherwise invisible points and paths as coloured lines while the overlay is
 * switched on. Update flips the flag, and LateUpdate searches the scene again and redraws
 * everything, so moved or newly added nodes show without registering anywhere. Cross and Chevron
 * break their shapes into DebugLines segments, while the camera points draw themselves through
 * their own gizmo.
 */
#include "content/scenes/PlayDebugOverlay.h"

#include "game/cameras/CinematicNode.h"
#include "game/navigation/GPSNode.h"
#include "game/traffic/TrafficPath.h"
#include "platform/input.h"

namespace kv {

namespace {

// A cross lying on the road at `at`, half a metre each way.
void Cross(Vector3 at, Color color) {
    DebugLines::Add(at - Vector3::right * 0.5f, at + Vector3::right * 0.5f, color);
    DebugLines::Add(at - Vector3::forward * 0.5f, at + Vector3::forward * 0.5f, color);
    DebugLines::Add(at, at + Vector3::up * 1.5f, color);
}

// A chevron half-way along a stretch, pointing from `from` to `to`.
void Chevron(Vector3 from, Vector3 to, Color color) {
    Vector3 along = to - from;
    along.y = 0;
    // With height dropped, a vertical stretch or one under 1 cm (0.01 squared is 1e-4) has no
    // direction to normalise.
    if (along.sqrMagnitude() < 1e-4f) return;
    along = along.normalized();
    const Vector3 side = Vector3::Cross(Vector3::up, along);
    // For a level stretch from z 0 to z 10 the tip lies at z 6, one metre past the middle, and
    // both arms end at z 4.8, 0.8 to either side.
    const Vector3 tip = (from + to) * 0.5f + along;
    DebugLines::Add(tip, tip - along * 1.2f + side * 0.8f, color);
    DebugLines::Add(tip, tip - along * 1.2f - side * 0.8f, color);
}

}  // namespace

void DebugOverlay::Update() {
    if (Input::GetKeyDown(KeyCode::F3)) Toggle();
}

// After all movement, so the lines stand where things are drawn.
void DebugOverlay::LateUpdate() {
    if (!isShowing) return;
    DrawCinematicPoints();
    DrawGpsGraph();
    DrawTrafficLanes();
}

void DebugOverlay::DrawCinematicPoints() const {
    // The test for >= 0 keeps -1 meaning "none", even for a node that is itself numbered -1.
    for (const CinematicNode* node : FindObjectsOfType<CinematicNode>())
        node->DrawGizmo(selectedNode >= 0 && node->NodeIndex() == selectedNode);
}

void DebugOverlay::DrawGpsGraph() const {
    const Vector3 lift = Vector3::up * kLift;
    for (const GPSNode* node : FindObjectsOfType<GPSNode>()) {
        const Vector3 at = node->transform()->position() + lift;
        Cross(at, kGpsColor);
        for (const auto& link : node->connections)
            if (link.targetNode) DebugLines::Add(at, link.targetNode->transform()->position() + lift, kGpsColor);
    }
}

void DebugOverlay::DrawTrafficLanes() const {
    const Vector3 lift = Vector3::up * kLift;
    for (const TrafficPath* lane : FindObjectsOfType<TrafficPath>()) {
        const Transform* previous = nullptr;
        for (const auto& point : lane->waypoints) {
            if (!point) continue;
            if (previous) {
                const Vector3 from = previous->position() + lift, to = point->position() + lift;
                DebugLines::Add(from, to, kLaneColor);
                Chevron(from, to, kLaneColor);
            }
            // Skipped empty waypoints leave this unchanged, so the next line bridges the gap. The
            // last point is not joined back to the first.
            previous = point.get();
        }
    }
}

void DebugOverlay::Inspect(Inspector& in) {
    in.Field("isShowing", isShowing);
    in.Field("selectedNode", selectedNode);
    in.Field("lines", static_cast<int>(DebugLines::Current().size()));
    in.Bind("Toggle", this, &DebugOverlay::Toggle);
    in.Bind("Show", this, &DebugOverlay::Show);
    in.Bind("Select", this, &DebugOverlay::Select);
}

void BuildDebugOverlay() { GameObject::Create("DebugOverlay")->AddComponent<DebugOverlay>(); }

}  // namespace kv
