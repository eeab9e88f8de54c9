/*
 * Reads and writes the scene lighting and the debug lines, which live in the current engine's
 * RenderState, so each engine has its own. Debug lines belong to one frame: Add() drops older ones
 * and Current() hides them.
 */
#include "engine/render/RenderState.h"

namespace kv {

namespace {
const char* LightTypeName(LightType t) {
    switch (t) {
        case LightType::Directional: return "Directional";
        case LightType::Point: return "Point";
        case LightType::Spot: return "Spot";
    }
    return "Point";
}
}  // namespace

void Light::Inspect(Inspector& inspector) {
    inspector.Field("type", LightTypeName(type));
    InspectFields(inspector, *this, inspected);
    inspector.Field("shadows", shadows != LightShadows::None);
}

Color RenderSettings::ambientLight() { return RenderState::Get().ambientLight; }
void RenderSettings::SetAmbientLight(Color c) { RenderState::Get().ambientLight = c; }

// The light set by hand counts only while active and enabled. Otherwise the first enabled
// directional light found stands in, and null means there is none.
Light* RenderSettings::sun() {
    if (Light* set = RenderState::Get().sun.get(); set && set->isActiveAndEnabled()) return set;
    for (Light* l : FindObjectsOfType<Light>())
        if (l->enabled() && l->type == LightType::Directional) return l;
    return nullptr;
}

void RenderSettings::SetSun(Light* light) { RenderState::Get().sun = light; }

std::optional<Color> RenderSettings::skyColor() { return RenderState::Get().skyColor; }
void RenderSettings::SetSkyColor(std::optional<Color> color) { RenderState::Get().skyColor = color; }

void DebugLines::Add(Vector3 from, Vector3 to, Color color) {
    auto& state = RenderState::Get();
    // The first line of a new frame clears the old ones; later calls in that frame append.
    if (state.debugFrame != Time::frameCount()) {
        state.debugLines.clear();
        state.debugFrame = Time::frameCount();
    }
    state.debugLines.push_back({from, to, color});
}

const std::vector<DebugLine>& DebugLines::Current() {
    // Static because a reference is returned. It covers frames in which nothing was added and the
    // stored lines are stale.
    static const std::vector<DebugLine> kNone;
    const auto& state = RenderState::Get();
    return state.debugFrame == Time::frameCount() ? state.debugLines : kNone;
}

}  // namespace kv
