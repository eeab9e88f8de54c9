/*
 * Applies queued finger and mouse changes at the start of a frame, spreading them over several
 * frames where one would hide another. BeginFrame retires finished touches, resets the per-frame
 * values and offers the queue to Apply, which takes a change or leaves it for the next frame.
 * ApplyTouch updates touches_ and records pointer calls in dispatch_, which AfterUpdate hands to
 * the event system. The left mouse button acts as touch 0 and so shares the fingers' path.
 * lastChange_ runs parallel to touches_, so both must grow and shrink together.
 */
#include "engine/input/TouchScreen.h"
#include "engine/input/InputTap.h"

#include "platform/ui.h"

#include <algorithm>

namespace kv {

// Bookkeeping for a single BeginFrame. It starts empty each time, which is what lets changes that
// waited in one frame go through in the next.
struct TouchScreen::Frame {
    float now = 0.0f;
    std::vector<int> phased;   // fingers that began or ended: their later changes wait
    std::vector<int> changed;  // fingers whose deltaTime was taken this frame
    std::array<bool, 3> buttonChanged{};
    bool mouseBlocked = false;  // a mouse change waits, so the later ones keep their order
    bool cancelWaits = false;   // a cancel waits: everything after it too

    bool Phased(int id) const { return std::find(phased.begin(), phased.end(), id) != phased.end(); }
};

namespace {
bool IsEnd(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

std::string_view TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "";
}

TouchScreen::TouchScreen() { Engine::Current().AddSystem(this); }
TouchScreen::~TouchScreen() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
}

void TouchScreen::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::Touch, fingerId, static_cast<int32_t>(phase), position.x, position.y));
    // Stationary is what BeginFrame assigns to a touch that has not changed, so it is not accepted
    // as a change from a device.
    if (fingerId < 0 || phase == TouchPhase::Stationary) {
        Log::Warning("[Input] touch {} {} refused", fingerId, TouchPhaseName(phase));
        return;
    }
    queue_.push_back({Kind::Touch, fingerId, phase, false, position, 0.0f});
}
void TouchScreen::QueueMouseMove(Vector2 position) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::MouseMove, 0, 0, position.x, position.y));
    queue_.push_back({Kind::MouseMove, 0, {}, false, position, 0.0f});
}
void TouchScreen::QueueMouseButton(int button, bool down, Vector2 position) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::MouseButton, button, down ? 1 : 0, position.x, position.y));
    // Apply uses the button number as an array index without another check.
    if (!Valid(button)) return;  // the side buttons of some mice: nothing reads them
    queue_.push_back({Kind::MouseButton, button, {}, down, position, 0.0f});
}
void TouchScreen::QueueMouseWheel(float steps) {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::MouseWheel, 0, 0, steps));
    queue_.push_back({Kind::MouseWheel, 0, {}, false, {}, steps});
}
void TouchScreen::QueueMouseLeave() {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::MouseLeave));
    queue_.push_back({Kind::MouseLeave, 0, {}, false, {}, 0.0f});
}
void TouchScreen::QueueCancelAll() {
    InputTap::Note(InputEvent::Of(InputEvent::Kind::CancelAll));
    queue_.push_back({Kind::CancelAll, 0, {}, false, {}, 0.0f});
}

// Also finds a touch that ended in this frame, since it stays in the list until the next
// BeginFrame. The pointer is invalid once touches_ grows or shrinks.
Touch* TouchScreen::Find(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void TouchScreen::BeginFrame() {
    Frame frame;
    frame.now = Time::realtimeSinceStartup();
    // Ended touches were readable for the frame they ended in and go now. Walking backwards keeps
    // the indexes still to be visited valid after an erase.
    for (std::size_t i = touches_.size(); i-- > 0;)
        if (IsEnd(touches_[i].phase)) {
            touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
            lastChange_.erase(lastChange_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = Vector2::zero;
        // lastChange_ is not moved here, so a resting finger's deltaTime keeps growing: last
        // changed at 2.0 s, it reads 0.5 at 2.5 s.
        touches_[i].deltaTime = frame.now - lastChange_[i];
    }
    down_.fill(false);
    up_.fill(false);
    mouseDelta_ = Vector2::zero;
    wheel_ = 0.0f;

    std::vector<Change> later;
    for (const Change& c : queue_)
        if (!Apply(c, frame)) later.push_back(c);
    queue_ = std::move(later);
}

bool TouchScreen::Apply(const Change& c, Frame& frame) {
    // Once a cancel waits, whatever was queued behind it waits too; otherwise a later touch could
    // overtake the cancel and then be canceled by it.
    if (frame.cancelWaits) return false;
    if (c.kind == Kind::CancelAll) {
        // Waits for a frame in which nothing else changed, so no finger changes twice in one.
        if (!frame.phased.empty() || frame.mouseBlocked) {
            frame.cancelWaits = true;
            return false;
        }
        for (std::size_t b = 0; b < held_.size(); ++b)
            if (held_[b]) {
                held_[b] = false;
                up_[b] = true;
            }
        // The mouse's touch is still in touches_ and is canceled with the fingers below. Clearing
        // the flag keeps the later button release from trying to end it again.
        mouseTouch_ = false;
        std::vector<int> fingers;
        for (const Touch& t : touches_)
            if (!IsEnd(t.phase)) fingers.push_back(t.fingerId);
        // Passing the touch its own position makes the cancel add no movement.
        for (int id : fingers) ApplyTouch(id, TouchPhase::Canceled, Find(id)->position, frame);
        frame.mouseBlocked = true;
        return true;
    }
    if (c.kind == Kind::Touch) {
        // A tap queued as Began and Ended shows Began in this frame and Ended in the next. Applied
        // together, the Ended would overwrite the phase before the game could read Began.
        if (frame.Phased(c.id)) {
            frame.phased.push_back(c.id);
            return false;
        }
        ApplyTouch(c.id, c.phase, c.position, frame);
        return true;
    }
    if (frame.mouseBlocked) return false;
    switch (c.kind) {
        case Kind::MouseMove:
            // Several moves can land in one frame, so the differences add up: from x 10 to 14 to
            // 20 gives 10. The old mouse_ has to be read before it is replaced.
            mouseDelta_ += c.position - mouse_;
            mouse_ = c.position;
            if (mouseTouch_) {
                ApplyTouch(0, TouchPhase::Moved, c.position, frame);
            } else {
                hovering_ = true;
                dispatch_.push_back({PointerCall::Move, 0, c.position});
            }
            return true;
        case Kind::MouseButton: {
            auto b = static_cast<std::size_t>(c.id);
            // A second change of the same button waits, and blocks the mouse changes behind it, so
            // a move queued after a release cannot be applied before that release.
            if (frame.buttonChanged[b]) {
                frame.mouseBlocked = true;
                return false;
            }
            frame.buttonChanged[b] = true;
            mouseDelta_ += c.position - mouse_;
            mouse_ = c.position;
            if (c.down && !held_[b]) down_[b] = true;
            if (!c.down && held_[b]) up_[b] = true;
            held_[b] = c.down;
            // The other buttons show in held_, down_ and up_ but never become a touch.
            if (b != 0) return true;
            // The left button is touch 0 unless a finger holds that number.
            if (c.down && !Find(0) && !frame.Phased(0)) {
                mouseTouch_ = true;
                ApplyTouch(0, TouchPhase::Began, c.position, frame);
            } else if (!c.down && mouseTouch_) {
                // mouseTouch_ tells whether the mouse began touch 0, so releasing the button does
                // not end a real finger with that number.
                mouseTouch_ = false;
                ApplyTouch(0, TouchPhase::Ended, c.position, frame);
            }
            frame.mouseBlocked = true;  // later mouse changes belong to the next frame
            return true;
        }
        case Kind::MouseWheel: wheel_ += c.steps; return true;
        case Kind::MouseLeave:
            if (mouseTouch_) {
                mouseTouch_ = false;
                ApplyTouch(0, TouchPhase::Canceled, mouse_, frame);
            } else if (hovering_) {
                // A leave is sent once per hover: the flag is cleared below and set again by the
                // next move made without a mouse touch.
                dispatch_.push_back({PointerCall::Leave, 0, mouse_});
            }
            hovering_ = false;
            return true;
        case Kind::Touch:
        case Kind::CancelAll: break;
    }
    return true;
}

void TouchScreen::ApplyTouch(int fingerId, TouchPhase phase, Vector2 position, Frame& frame) {
    Touch* t = Find(fingerId);
    if (phase == TouchPhase::Began) {
        if (t) {
            Log::Warning("[Input] touch {} began while it is down: ignored", fingerId);
            return;
        }
        touches_.push_back({fingerId, position, Vector2::zero, 0.0f, TouchPhase::Began});
        lastChange_.push_back(frame.now);
        frame.phased.push_back(fingerId);
        frame.changed.push_back(fingerId);
        dispatch_.push_back({PointerCall::Down, fingerId, position});
        return;
    }
    if (!t) {
        Log::Warning("[Input] touch {} {} while it is not down: ignored", fingerId, TouchPhaseName(phase));
        return;
    }
    // The touch's index also finds its time in lastChange_.
    auto i = static_cast<std::size_t>(t - touches_.data());
    // deltaTime is taken at the finger's first change in a frame, while deltaPosition adds up over
    // all of them. Two moves of 3 and 4, last changed at 2.00 s and applied at 2.02 s, read as 7
    // in 0.02 s; taking the time again would give 0.
    if (std::find(frame.changed.begin(), frame.changed.end(), fingerId) == frame.changed.end()) {
        frame.changed.push_back(fingerId);
        t->deltaTime = frame.now - lastChange_[i];
        lastChange_[i] = frame.now;
    }
    t->deltaPosition += position - t->position;
    t->position = position;
    if (phase == TouchPhase::Moved) {
        t->phase = TouchPhase::Moved;
        dispatch_.push_back({PointerCall::Move, fingerId, position});
        return;
    }
    t->phase = phase;
    frame.phased.push_back(fingerId);
    // An ended touch sends Up and then Leave, while a canceled one sends Leave alone, so the event
    // system is not told of a release.
    if (phase == TouchPhase::Ended) dispatch_.push_back({PointerCall::Up, fingerId, position});
    dispatch_.push_back({PointerCall::Leave, fingerId, position});
}

// True the first time a name is asked for and false afterwards, because the name is remembered.
bool TouchScreen::FirstAskForUnknownAxis(std::string_view name) {
    if (std::find(unknownAxes_.begin(), unknownAxes_.end(), name) != unknownAxes_.end()) return false;
    unknownAxes_.emplace_back(name);
    return true;
}

void TouchScreen::AfterUpdate() {
    // The list is taken out before any handler runs, so the loop walks a list of its own. If the
    // event system disappears midway, the remaining calls are dropped rather than kept for a later
    // frame.
    auto calls = std::move(dispatch_);
    dispatch_.clear();
    for (const Dispatch& d : calls) {
        // Asked again for each call: a handler may switch the event system off.
        Ref<EventSystem> events = EventSystem::current();
        if (!events) return;
        switch (d.call) {
            case PointerCall::Down: events->PointerDown(d.pointerId, d.position); break;
            case PointerCall::Move: events->PointerMove(d.pointerId, d.position); break;
            case PointerCall::Up:
                // A press that began with no event system around has nothing to release.
                if (events->IsPointerDown(d.pointerId)) events->PointerUp(d.pointerId, d.position);
                break;
            case PointerCall::Leave: events->PointerLeave(d.pointerId); break;
        }
    }
}

}  // namespace kv
