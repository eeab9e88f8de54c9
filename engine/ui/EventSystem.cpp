// Pointer routing: raycasts, hover, press, drag, release and click.
#include "engine/core/Engine.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>

namespace kv {

namespace {

// Enabled event systems in the order they became so; the last is current. Kept per run, as the
// canvas list.
const PerRun<std::vector<Ref<EventSystem>>> enabledSystems;
// Every access to the per-run list goes through here, so current, OnEnable and OnDisable all work
// on the same vector.
std::vector<Ref<EventSystem>>& EnabledSystems() { return enabledSystems; }

// The enabled components of one object that handle H.
template <class H>
std::vector<std::pair<Ref<Component>, H*>> HandlersOn(GameObject* go) {
    // The handlers are gathered into a list before any is called, so a handler that adds or
    // removes components does not disturb the loop in Execute. The Ref beside each raw H pointer
    // lets Execute tell whether that pointer may still be used.
    std::vector<std::pair<Ref<Component>, H*>> out;
    if (!go) return out;
    for (Component* c : go->components())
        if (c->isActiveAndEnabled())
            if (H* h = dynamic_cast<H*>(c)) out.emplace_back(c, h);
    return out;
}

// The nearest object from go up through its parents with an enabled handler of H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    // The walk starts at go itself and stops at the first object with a handler. A press on a
    // label inside a button therefore reaches the button when the label handles nothing.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<H>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

// Sends the event to every handler of H on go. A handler may disable or destroy others: each is
// checked again just before its call.
template <class H>
void Execute(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    for (auto& [component, handler] : HandlersOn<H>(go))
        if (component && component->isActiveAndEnabled())
            CallComponent(component.get(), "a pointer event", [&] { (handler->*fn)(data); });
}

// Gives the nearest shared ancestor, and an object counts as its own ancestor. With a panel and a
// button inside it, the result is the panel. Null means that the two share no root or that one is
// missing.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = a->transform(); ta; ta = ta->parent())
        for (Transform* tb = b->transform(); tb; tb = tb->parent())
            if (ta == tb) return ta->gameObject();
    return nullptr;
}

}  // namespace

// Entries whose system has been destroyed are dropped first, so the last entry is a live one. The
// result is a null Ref when none is enabled.
Ref<EventSystem> EventSystem::current() {
    auto& systems = EnabledSystems();
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return s == nullptr; });
    return systems.empty() ? Ref<EventSystem>() : systems.back();
}

// Zero is accepted and lets a drag begin on the first movement. A negative value is refused
// because ProcessDrag squares the threshold, which would turn -5 into 5.
void EventSystem::SetPixelDragThreshold(int pixels) {
    if (pixels < 0) {
        Log::Warning("[EventSystem] drag threshold {} refused; kept {} pixels", pixels, pixelDragThreshold_);
        return;
    }
    pixelDragThreshold_ = pixels;
}

// Walks the draw list from its end, because what is drawn last lies on top. The first hit is thus
// the topmost graphic, which MoveTo relies on when it takes the front. With A, B and C drawn in
// that order and all under the point, the result is C, B, A.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) {
    std::vector<uicore::DrawnGraphic> drawn = uicore::DrawList();
    std::vector<RaycastResult> hits;
    for (int i = static_cast<int>(drawn.size()) - 1; i >= 0; --i) {
        Graphic* g = drawn[static_cast<std::size_t>(i)].graphic;
        if (!g->raycastTarget()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->ScreenRect().Contains(screenPosition)) continue;
        if (!CanvasGroup::EffectiveBlocksRaycasts(g->gameObject())) continue;
        // The index in the draw list is kept with the hit, so a higher number means drawn later.
        hits.push_back({g->gameObject(), g, drawn[static_cast<std::size_t>(i)].sortingOrder, i, screenPosition});
    }
    return hits;
}

bool EventSystem::Usable(const char* call) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("[EventSystem] {} on '{}', which is not enabled: ignored", call, name());
    return false;
}

// Returns shared ownership so that a caller can go on using the state after a handler has caused
// it to be removed from pointers_, as OnDisable does.
std::shared_ptr<EventSystem::Pointer> EventSystem::Find(int pointerId) const {
    for (const auto& p : pointers_)
        if (p->data.pointerId == pointerId) return p;
    return nullptr;
}

// Finds the pointer or creates it at the given position. Starting there makes the first delta in
// MoveTo zero instead of a jump from the origin.
std::shared_ptr<EventSystem::Pointer> EventSystem::Acquire(int pointerId, Vector2 position) {
    if (auto p = Find(pointerId)) return p;
    auto p = std::make_shared<Pointer>();
    p->data.pointerId = pointerId;
    p->data.position = position;
    p->data.pressPosition = position;
    pointers_.push_back(p);
    return p;
}

// The common first step of a press, a move and a release. It updates position and delta, raycasts,
// and sends exits and enters, so that hover is up to date before the caller sends its own events.
GameObject* EventSystem::MoveTo(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    d.used = false;
    // The delta must be taken before the old position is overwritten on the next line.
    d.delta = position - d.position;
    d.position = position;
    auto hits = RaycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.get());
    return d.pointerCurrentRaycast.gameObject.get();  // read again: an enter handler may have destroyed it
}

// Sends the exit and enter events for a change of the object under the pointer; a null target
// means that it is over nothing. Moving from A to B inside one panel exits A and enters B, while
// the panel stays hovered and hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newTarget) {
    // Held as a Ref because the exit handlers called below may destroy the target.
    Ref<GameObject> target = newTarget;
    // Nothing under the pointer now, or what was is gone: everything hovered is left.
    if (!target || !d.pointerEnter) {
        // The list is moved out before the calls, so the loop does not run over a list that a
        // handler can reach through the event data.
        auto hovered = std::move(d.hovered);
        d.hovered.clear();
        for (const Ref<GameObject>& h : hovered) Execute(h.get(), d, &IPointerExitHandler::OnPointerExit);
        if (!target) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    // The same object is still under the pointer, so nothing is exited or entered.
    if (d.pointerEnter == target) return;

    // Exits up to the common ancestor, enters from the new object up to it.
    Ref<GameObject> common = FindCommonRoot(d.pointerEnter.get(), target.get());
    // The chain is recorded before any handler runs, because a handler may reparent or destroy
    // objects and so change the walk up the parents.
    std::vector<Ref<GameObject>> leaving;
    for (Transform* t = d.pointerEnter ? d.pointerEnter->transform() : nullptr; t; t = t->parent()) {
        if (common.get() == t->gameObject()) break;
        leaving.emplace_back(t->gameObject());
    }
    for (const Ref<GameObject>& go : leaving) {
        Execute(go.get(), d, &IPointerExitHandler::OnPointerExit);
        std::erase_if(d.hovered, [&](const Ref<GameObject>& h) { return h == go || h == nullptr; });
    }
    // Set between the two rounds: exit handlers still see the old object in pointerEnter, enter
    // handlers see the new one.
    d.pointerEnter = target;
    std::vector<Ref<GameObject>> entering;
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) {
        if (common.get() == t->gameObject()) break;
        entering.emplace_back(t->gameObject());
    }
    for (const Ref<GameObject>& go : entering) {
        if (!go) continue;
        Execute(go.get(), d, &IPointerEnterHandler::OnPointerEnter);
        // Recorded so that a later exit can reach this object even if the one under the pointer
        // has been destroyed by then.
        d.hovered.push_back(go);
    }
}

// Starts a press in a fixed order: end an unfinished press, update hover, record who may receive
// the click and the drag, set the selection, and only then call the down handlers.
void EventSystem::PointerDown(int pointerId, Vector2 screenPosition, PointerButton button) {
    if (!Usable("PointerDown")) return;
    auto hold = Acquire(pointerId, screenPosition);  // keeps the state alive through the handlers
    Pointer& p = *hold;
    if (p.pressed) {
        Log::Warning("[EventSystem] PointerDown for pointer {}, which is already down: its earlier press ends "
                     "without a click",
                     pointerId);
        Release(p, nullptr, false);
    }
    Ref<GameObject> over = MoveTo(p, screenPosition);
    PointerEventData& d = p.data;
    d.button = button;
    // A press is not a movement, so the delta that MoveTo computed on the way here is cleared.
    d.delta = Vector2::zero;
    d.pressPosition = screenPosition;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.eligibleForClick = true;
    d.dragging = false;
    // Restored for each press, because OnInitializePotentialDrag below may switch it off, as
    // Slider does.
    d.useDragThreshold = true;
    p.pressed = true;

    // The receivers of down, click and drag are all chosen before the first down handler runs, so
    // changes it makes to the hierarchy do not alter who was picked.
    Ref<GameObject> down = GetEventHandler<IPointerDownHandler>(over.get());
    d.pointerClick = GetEventHandler<IPointerClickHandler>(over.get());
    // An object that only clicks still counts as pressed, so a drag elsewhere can cancel its click.
    d.pointerPress = down ? down : d.pointerClick;
    d.rawPointerPress = over;
    d.pointerDrag = GetEventHandler<IDragHandler>(over.get());
    GameObject* pressed = d.pointerPress.get();
    // Only the pressed object itself is tested for a Selectable, not its parents. A press on empty
    // space or on anything else clears the selection.
    selected_ = pressed && pressed->GetComponent<Selectable>() ? pressed : nullptr;
    Execute(down.get(), d, &IPointerDownHandler::OnPointerDown);
    Execute(d.pointerDrag.get(), d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// A pointer that is not known yet is created, so hovering works without an earlier press. Hover is
// settled before the drag is processed.
void EventSystem::PointerMove(int pointerId, Vector2 screenPosition) {
    if (!Usable("PointerMove")) return;
    auto hold = Acquire(pointerId, screenPosition);
    MoveTo(*hold, screenPosition);
    ProcessDrag(*hold);
}

// Begins a drag once the pointer has gone far enough from the press, then sends OnDrag for that
// move and each later one. A move that begins the drag therefore sends both OnBeginDrag and
// OnDrag.
void EventSystem::ProcessDrag(Pointer& p) {
    PointerEventData& d = p.data;
    if (!p.pressed || !d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold_);
        // Squared lengths are compared to avoid a root. With a threshold of 10, a move by (6, 8)
        // gives 36 + 64 = 100, which is not below 100, so the drag begins.
        bool far = (d.position - d.pressPosition).sqrMagnitude() >= threshold * threshold;
        if (!d.useDragThreshold || far) {
            Execute(d.pointerDrag.get(), d, &IBeginDragHandler::OnBeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // When the pressed object also takes the drag, it stays pressed and can still be clicked on
    // release.
    if (d.pointerPress != d.pointerDrag) {
        // Another object took the drag: the pressed one is let go and will not be clicked.
        Execute(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    Execute(d.pointerDrag.get(), d, &IDragHandler::OnDrag);
}

void EventSystem::PointerUp(int pointerId, Vector2 screenPosition) {
    if (!Usable("PointerUp")) return;
    auto hold = Find(pointerId);
    if (!hold || !hold->pressed) {
        Log::Warning("[EventSystem] PointerUp for pointer {}, which is not down: ignored", pointerId);
        return;
    }
    // Hover moves to the release position first, so the click test in Release uses what lies under
    // the pointer now.
    GameObject* over = MoveTo(*hold, screenPosition);
    Release(*hold, over, true);
}

// Ends a press by sending up, then click, then end of drag, and only afterwards clears the press
// state, so these handlers still see it. A second press and a leaving pointer pass allowClick as
// false.
void EventSystem::Release(Pointer& p, GameObject* over, bool allowClick) {
    PointerEventData& d = p.data;
    Ref<GameObject> overRef = over;
    Execute(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
    if (allowClick && d.eligibleForClick && d.pointerClick) {
        // The click handler found from the release point must be the one found at the press.
        // Pressing a button's label and releasing on its icon still clicks the button, while
        // releasing on another button clicks neither.
        if (d.pointerClick.get() == GetEventHandler<IPointerClickHandler>(overRef.get()))
            Execute(d.pointerClick.get(), d, &IPointerClickHandler::OnPointerClick);
    }
    if (d.dragging) Execute(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerClick = nullptr;
    d.pointerDrag = nullptr;
    // The pointer itself stays in pointers_ and goes on hovering until PointerLeave or OnDisable
    // removes it.
    p.pressed = false;
}

// Ends a press without a click, then exits everything hovered, then forgets the pointer. The
// removal comes last so that the handlers can still look the pointer up by its id.
void EventSystem::PointerLeave(int pointerId) {
    if (!Usable("PointerLeave")) return;
    auto hold = Find(pointerId);
    if (!hold) return;
    if (hold->pressed) Release(*hold, nullptr, false);
    HandleEnterExit(hold->data, nullptr);
    std::erase(pointers_, hold);
}

// Raycasts afresh at the last known position, so graphics shown or moved since the last event
// count.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto p = Find(pointerId);
    return p && !RaycastAll(p->data.position).empty();
}

// The result points into state owned by pointers_, so it must not be kept past PointerLeave or a
// disable, which drop that state.
const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto p = Find(pointerId);
    return p ? &p->data : nullptr;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto p = Find(pointerId);
    return p && p->pressed;
}

void EventSystem::OnEnable() {
    auto& systems = EnabledSystems();
    // A system already listed is removed before it is added at the end, so it appears once and
    // becomes current. With A and then B enabled, B is current, and disabling B makes A current
    // again.
    std::erase_if(systems, [this](const Ref<EventSystem>& s) { return s == nullptr || s.get() == this; });
    systems.emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(EnabledSystems(), [this](const Ref<EventSystem>& s) { return s == nullptr || s.get() == this; });
    // Pointers are forgotten without events: this also runs while a scene is torn down, when the
    // handlers' objects may be half gone.
    pointers_.clear();
}

void EventSystem::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("pointerCount", static_cast<int>(pointers_.size()));
    inspector.Field("isCurrent", current().get() == this);
}

}  // namespace kv
