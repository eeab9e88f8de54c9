// Taps on interface elements through the event system, as a player's finger makes them.
#include "engine/ui/UiInternal.h"

namespace kv {

namespace {

// Climbs from the hit object to the root, so a hit on a child, such as the label in a button,
// counts as a hit on the target. A null hit gives false.
bool IsInside(const GameObject* hit, const GameObject* target) {
    for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == target) return true;
    return false;
}

// Why a tap on the target cannot land, or empty when it can.
std::string HiddenReason(const GameObject* target) {
    if (!target->activeInHierarchy()) return "it is inactive";
    // An object with no Graphic of its own passes this check, and one enabled Graphic among
    // several is enough.
    auto graphics = target->GetComponents<Graphic>();
    if (!graphics.empty() && std::none_of(graphics.begin(), graphics.end(), [](Graphic* g) { return g->enabled(); }))
        return "its graphic is disabled";
    if (!uicore::UnderEnabledCanvases(target)) return "it is not under an enabled canvas";
    return {};
}

// Runs the checks, finds the screen point, and returns whether the topmost element there is the
// target or lies inside it. False covers both a tap that was not sent and one that was sent but
// met something else, and the log tells which.
bool Tap(const char* what, GameObject* target, int pointerId, bool down, bool up) {
    if (!target) {
        Log::Warning("[UiPointer] {}: no target", what);
        return false;
    }
    // Held as a Ref because handlers run by the calls below may destroy the event system; it is
    // tested again before each later call.
    Ref<EventSystem> events = EventSystem::current();
    if (!events) {
        Log::Warning("[UiPointer] {} '{}': no enabled EventSystem in the scene", what, target->Path());
        return false;
    }
    if (std::string reason = HiddenReason(target); !reason.empty()) {
        Log::Info("[UiPointer] {} '{}': not dispatched, {}", what, target->Path(), reason);
        return false;
    }
    std::optional<Vector2> point = UiPointer::TapPoint(target);
    if (!point) {
        Log::Warning("[UiPointer] {} '{}': it has no RectTransform to aim at", what, target->Path());
        return false;
    }
    // The hits are taken before any event goes out, so the result describes the screen as it was
    // before handlers changed it.
    auto hits = EventSystem::RaycastAll(*point);
    GameObject* top = hits.empty() ? nullptr : hits.front().gameObject.get();
    bool reached = IsInside(top, target);
    if (!reached)
        Log::Info("[UiPointer] {} '{}' at ({}, {}): {}", what, target->Path(), point->x, point->y,
                  top ? "covered by '" + top->Path() + "'" : std::string("nothing there takes hits"));
    // Events are sent at the point even when reached is false, as a real finger would press
    // whatever lies there.
    if (down) events->PointerDown(pointerId, *point);
    if (up && events) {
        events->PointerUp(pointerId, *point);
        if (events) events->PointerLeave(pointerId);
    }
    return reached;
}

}  // namespace

std::optional<Vector2> UiPointer::TapPoint(const GameObject* target) {
    if (!target) return std::nullopt;
    const RectTransform* rt = target->GetComponent<RectTransform>();
    // A target without its own RectTransform is aimed at through one found among its children.
    if (!rt) rt = target->GetComponentInChildren<RectTransform>(true);
    if (!rt) return std::nullopt;
    return rt->ScreenRect().center();
}

bool UiPointer::Press(GameObject* target, int pointerId) { return Tap("Press", target, pointerId, true, false); }
bool UiPointer::Release(GameObject* target, int pointerId) { return Tap("Release", target, pointerId, false, true); }
bool UiPointer::Click(GameObject* target, int pointerId) { return Tap("Click", target, pointerId, true, true); }

}  // namespace kv
