// Pointer routing: press, drag, release and click; hover; several pointers; the event system.
#include "tests/engine/ui/UiFixture.h"

namespace kv::test {
namespace {

using Strings = std::vector<std::string>;
using PointerRouting = UiFixture;

// Each log entry gives the event, the position and the pointer number after the #. A drag does not
// rule out a click: the hub that took the press is also the one under the release, so the click
// comes between the release and the end of the drag.
TEST_F(PointerRouting, PressDragReleaseReachesTheHubInOrderWithPositions) {
    PointerEventHub* wheel = MakeHub("Wheel", root(), {0, 0, 400, 400});
    HubRecorder rec;
    rec.Attach(wheel);
    std::vector<Vector2> pressPositions, deltas;
    // Runs for each drag event, not for the begin, so both vectors are expected to hold two
    // entries.
    wheel->onDrag.AddListener([&](PointerEventData& e) {
        pressPositions.push_back(e.pressPosition);
        deltas.push_back(e.delta);
        EXPECT_EQ(e.pointerDrag.get(), wheel->gameObject());
        EXPECT_TRUE(e.dragging);
    });

    events->PointerDown(0, {100, 100});
    events->PointerMove(0, {106, 104});  // under the 10 pixel threshold: no drag yet
    // Now 20 pixels from the press, so this single move reports both the begin and the first drag.
    events->PointerMove(0, {120, 100});
    events->PointerMove(0, {150, 110});
    events->PointerMove(0, {150, 110});  // no movement, no drag event
    events->PointerUp(0, {150, 110});

    EXPECT_EQ(rec.log, (Strings{"down@100,100#0", "begin@120,100#0", "drag@120,100#0", "drag@150,110#0",
                                "up@150,110#0", "click@150,110#0", "end@150,110#0"}));
    EXPECT_EQ(pressPositions, (std::vector<Vector2>{{100, 100}, {100, 100}}));
    // The first delta is measured from the previous move, not from the press: (120, 100) - (106,
    // 104) = (14, -4). The small move that started no drag still advanced the last position.
    EXPECT_EQ(deltas, (std::vector<Vector2>{{14, -4}, {30, 10}}));
    EXPECT_FALSE(events->IsPointerDown(0));
}

TEST_F(PointerRouting, APressWithoutMovementEndsWithoutAnyDragEvent) {
    PointerEventHub* wheel = MakeHub("Wheel", root(), {0, 0, 400, 400});
    HubRecorder rec;
    rec.Attach(wheel);
    events->PointerDown(0, {100, 100});
    // The distance is about 7.1 pixels, the diagonal of 5 by 5, against a threshold of 10.
    events->PointerMove(0, {105, 105});  // moved, but less than the threshold
    events->PointerUp(0, {105, 105});
    EXPECT_EQ(rec.log, (Strings{"down@100,100#0", "up@105,105#0", "click@105,105#0"}));

    rec.log.clear();
    // Changed between two gestures, while no pointer is down. One pixel is then enough for the
    // begin and the drag.
    events->SetPixelDragThreshold(0);  // every movement drags
    events->PointerDown(0, {100, 100});
    events->PointerMove(0, {101, 100});
    events->PointerUp(0, {101, 100});
    EXPECT_EQ(rec.log, (Strings{"down@100,100#0", "begin@101,100#0", "drag@101,100#0", "up@101,100#0",
                                "click@101,100#0", "end@101,100#0"}));
}

// Both hubs write to one log, so the expected list checks the interleaving of the two pointers as
// well as the order within each.
TEST_F(PointerRouting, TwoPointersPressAndDragIndependently) {
    PointerEventHub* brake = MakeHub("Brake", root(), {0, 0, 200, 200});
    PointerEventHub* wheel = MakeHub("Wheel", root(), {1000, 0, 400, 400});
    HubRecorder rec;
    rec.Attach(brake, "brake.");
    rec.Attach(wheel, "wheel.");

    events->PointerDown(0, {50, 50});
    events->PointerDown(1, {1100, 100});
    events->PointerMove(1, {1200, 150});
    events->PointerMove(0, {55, 50});  // a small wobble on the brake does not drag it
    EXPECT_TRUE(events->IsPointerDown(0));
    EXPECT_TRUE(events->IsPointerDown(1));
    events->PointerUp(0, {55, 50});
    // Lifting pointer 0 must leave pointer 1's press and drag intact: it goes on with a drag and
    // no second begin.
    events->PointerMove(1, {1250, 150});
    events->PointerUp(1, {1250, 150});

    EXPECT_EQ(rec.log, (Strings{"brake.down@50,50#0", "wheel.down@1100,100#1", "wheel.begin@1200,150#1",
                                "wheel.drag@1200,150#1", "brake.up@55,50#0", "brake.click@55,50#0",
                                "wheel.drag@1250,150#1", "wheel.up@1250,150#1", "wheel.click@1250,150#1",
                                "wheel.end@1250,150#1"}));
}

// The search starts at the object that was hit and climbs through its parents until an object has
// a handler. Nothing above that object receives the event, but the components side by side on it
// all do.
TEST_F(PointerRouting, EventsGoToTheNearestHandlerAboveTheHit) {
    Button* button = MakeButton("Button", root(), {0, 0, 300, 100});
    Image* icon = MakeImage("Icon", button->transform(), {10, 10, 80, 80});
    Image* label = MakeImage("Label", button->transform(), {200, 10, 80, 80});
    PointerEventHub* labelHub = label->gameObject()->AddComponent<PointerEventHub>();
    int clicks = 0, hubClicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    labelHub->onPointerClick.AddListener([&](PointerEventData&) { ++hubClicks; });

    EXPECT_TRUE(UiPointer::Click(icon->gameObject()));  // the icon has no handler: the button takes it
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UiPointer::Click(label->gameObject()));  // the label's own hub is nearer
    // Still 1: the button is the label's parent, yet the click stopped at the label.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hubClicks, 1);

    // A hub beside the button on the same object hears the press too: every handler there gets it.
    PointerEventHub* feedback = button->gameObject()->AddComponent<PointerEventHub>();
    int presses = 0;
    feedback->onPointerDown.AddListener([&](PointerEventData&) { ++presses; });
    EXPECT_TRUE(UiPointer::Click(button->gameObject()));
    EXPECT_EQ(presses, 1);
    // Adding the hub must not take the click away from the button, so its count goes from 1 to 2.
    EXPECT_EQ(clicks, 2);
}

struct ClickCase {
    // Becomes part of the generated test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Vector2> moves;  // after the press at (50, 50)
    // Passed to PointerUp itself, and may differ from the last move.
    Vector2 release;
    bool clicked;
};
// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickRule : public UiFixture, public testing::WithParamInterface<ClickCase> {};

// The path between press and release does not matter, only where the two ends are. Wandering 30
// pixels and more away still clicks, because here no parent takes the drag; with a draggable
// parent the click would be lost.
TEST_P(ClickRule, ClickWhenReleasedOverTheButtonThatTookThePress) {
    Button* ok = MakeButton("Ok", root(), {0, 0, 100, 100});
    Button* cancel = MakeButton("Cancel", root(), {200, 0, 100, 100});
    int okClicks = 0, cancelClicks = 0;
    ok->onClick.AddListener([&] { ++okClicks; });
    cancel->onClick.AddListener([&] { ++cancelClicks; });

    events->PointerDown(0, {50, 50});
    EXPECT_EQ(ok->currentSelectionState(), Selectable::SelectionState::Pressed);
    for (Vector2 m : GetParam().moves) events->PointerMove(0, m);
    // With no moves before it, as in ReleasedElsewhereWithoutMoving, the release has to find its
    // target from its own position, since the last known one is still over the button.
    events->PointerUp(0, GetParam().release);

    EXPECT_EQ(okClicks, GetParam().clicked ? 1 : 0);
    // A release over another button is not a click on that button, as it never took the press.
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_NE(ok->currentSelectionState(), Selectable::SelectionState::Pressed);  // the release came
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRule,
    testing::Values(ClickCase{"StillTap", {}, {50, 50}, true},
                    ClickCase{"SmallWobble", {{55, 52}}, {55, 52}, true},
                    ClickCase{"WanderedOffAndCameBack", {{80, 50}, {600, 600}, {40, 60}}, {40, 60}, true},
                    ClickCase{"ReleasedOffTheButton", {{600, 600}}, {600, 600}, false},
                    ClickCase{"ReleasedOverAnotherButton", {{250, 50}}, {250, 50}, false},
                    ClickCase{"ReleasedElsewhereWithoutMoving", {}, {800, 800}, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The press goes to the item and the drag to the nearest parent that handles drags. Once these are
// different objects, starting the drag ends the item's press, and the later release can no longer
// click it.
TEST_F(PointerRouting, ADragTakenByAParentCancelsTheClickAndReleasesTheButton) {
    PointerEventHub* list = MakeHub("List", root(), {0, 0, 500, 500});
    Button* item = MakeButton("Item", list->transform(), {0, 0, 500, 100});
    int clicks = 0;
    item->onClick.AddListener([&] { ++clicks; });
    HubRecorder rec;
    rec.Attach(list);

    events->PointerDown(0, {50, 50});
    EXPECT_EQ(item->currentSelectionState(), Selectable::SelectionState::Pressed);
    // 30 pixels up, past the default threshold of 10. The finger is still over the item, so it is
    // the drag and not the position that releases it.
    events->PointerMove(0, {50, 80});  // the list scrolls
    EXPECT_NE(item->currentSelectionState(), Selectable::SelectionState::Pressed);
    events->PointerUp(0, {50, 80});
    EXPECT_EQ(clicks, 0);
    // The list got the drag but neither the press (the item took it) nor a click.
    EXPECT_EQ(rec.log, (Strings{"begin@50,80#0", "drag@50,80#0", "end@50,80#0"}));
}

// Covers the two ways to switch a button off, its own flag and a group above it. The hub behind
// fills the screen, so a tap that fell through would show up in its log.
TEST_F(PointerRouting, ANonInteractableButtonBlocksButDoesNothing) {
    PointerEventHub* behind = MakeHub("Behind", root(), {0, 0, 1920, 1080});
    HubRecorder rec;
    rec.Attach(behind);
    auto* panel = GameObject::Create("Panel", root())->AddComponent<CanvasGroup>();
    Button* own = MakeButton("OwnFlag", root(), {0, 0, 100, 100});
    Button* grouped = MakeButton("InGroup", panel->transform(), {200, 0, 100, 100});
    int clicks = 0;
    own->onClick.AddListener([&] { ++clicks; });
    grouped->onClick.AddListener([&] { ++clicks; });
    own->SetInteractable(false);
    panel->SetInteractable(false);

    for (Button* b : {own, grouped}) {
        SCOPED_TRACE(b->name());
        // True although no click is counted: a disabled button still takes the tap rather than
        // passing it on.
        EXPECT_TRUE(UiPointer::Click(b->gameObject()));  // it is what the tap hits
        EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Disabled);
        b->Press();  // nor from code
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(rec.log.empty());

    // Only the group is switched back on. The button in it needs no call of its own, as its own
    // flag was never cleared.
    panel->SetInteractable(true);
    EXPECT_TRUE(UiPointer::Click(grouped->gameObject()));
    EXPECT_EQ(clicks, 1);
}

// Moving compares the chain of parents under the old position with that under the new one. Objects
// in both chains hear nothing, and the rest get their events from the innermost outwards, for
// enter as well as exit.
TEST_F(PointerRouting, HoverEntersAndExitsUpToTheCommonParent) {
    PointerEventHub* panel = MakeHub("Panel", root(), {0, 0, 400, 400});
    PointerEventHub* child = MakeHub("Child", panel->transform(), {0, 0, 100, 100});
    PointerEventHub* other = MakeHub("Other", root(), {1000, 0, 100, 100});
    HubRecorder rec;
    rec.AttachHover(panel, "panel.");
    rec.AttachHover(child, "child.");
    rec.AttachHover(other, "other.");

    events->PointerMove(0, {50, 50});    // into the child, hence into the panel
    events->PointerMove(0, {300, 300});  // still in the panel: only the child is left
    events->PointerMove(0, {60, 60});    // back into the child
    events->PointerMove(0, {1050, 50});  // straight to another branch
    events->PointerMove(0, {1500, 900}); // over nothing
    EXPECT_EQ(rec.log, (Strings{"child.enter", "panel.enter", "child.exit", "child.enter", "child.exit",
                                "panel.exit", "other.enter", "other.exit"}));

    // A lifted touch leaves what it was over.
    rec.log.clear();
    // Pointer 3 has not moved before, so the press itself has to produce the enter events.
    events->PointerDown(3, {50, 50});
    events->PointerUp(3, {50, 50});
    events->PointerLeave(3);
    EXPECT_EQ(rec.log, (Strings{"child.enter", "panel.enter", "child.exit", "panel.exit"}));
}

// Walks one button through its states and reads the tint after each step, with pressed taking
// precedence over highlighted.
TEST_F(PointerRouting, ControlsShowHoverAndPressInTheirTint) {
    Button* button = MakeButton("Button", root(), {0, 0, 100, 100});
    Graphic* image = button->targetGraphic();
    const ColorBlock& colors = button->colors();
    EXPECT_EQ(image->tintColor(), colors.normalColor);
    events->PointerMove(0, {50, 50});
    EXPECT_EQ(image->tintColor(), colors.highlightedColor);
    events->PointerDown(0, {50, 50});
    EXPECT_EQ(image->tintColor(), colors.pressedColor);
    events->PointerMove(0, {500, 500});  // a pressed control stays pressed while the finger wanders
    EXPECT_EQ(image->tintColor(), colors.pressedColor);
    events->PointerUp(0, {500, 500});
    // Released away from the button, so it returns to the normal colour and not to the highlighted
    // one.
    EXPECT_EQ(image->tintColor(), colors.normalColor);
    button->SetInteractable(false);
    EXPECT_EQ(image->tintColor(), colors.disabledColor);
}

// Each pointer has its own answer, taken from its last position. Images that do not block raycasts
// count as nothing.
TEST_F(PointerRouting, IsPointerOverGameObjectFollowsEachPointer) {
    MakeImage("Panel", root(), {0, 0, 200, 200});
    Image* passThrough = MakeImage("Hint", root(), {500, 0, 200, 200});
    passThrough->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);

    EXPECT_FALSE(events->IsPointerOverGameObject(0));  // never seen
    events->PointerDown(0, {100, 100});
    events->PointerDown(1, {1000, 1000});
    // Inside the hint's rectangle, but the hint lets pointers through and there is nothing else at
    // that point. This pointer is never pressed, so hovering alone is tracked too.
    events->PointerMove(2, {600, 100});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    EXPECT_FALSE(events->IsPointerOverGameObject(1));
    EXPECT_FALSE(events->IsPointerOverGameObject(2));
    events->PointerMove(1, {150, 150});
    EXPECT_TRUE(events->IsPointerOverGameObject(1));
    events->PointerUp(0, {100, 100});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));  // a mouse stays where it was released
    // Leaving drops the record of the pointer, which is why pointerData is null afterwards, where
    // a mere release kept it.
    events->PointerLeave(0);
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
    EXPECT_EQ(events->pointerData(0), nullptr);
}

// Enabling puts a system in front and disabling falls back to the one enabled before it. Only the
// order of enabling counts, so switching the second one on again makes it current once more.
TEST_F(PointerRouting, CurrentIsTheLastEnabledEventSystem) {
    EXPECT_EQ(EventSystem::current().get(), events);
    auto* second = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current().get(), second);
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::current().get(), events);
    second->SetEnabled(true);
    EXPECT_EQ(EventSystem::current().get(), second);
    // Deactivating the object takes the system out just as disabling the component does. With both
    // gone, current is null.
    second->gameObject()->SetActive(false);
    events->SetEnabled(false);
    EXPECT_EQ(EventSystem::current().get(), nullptr);

    // A disabled one ignores pointers, saying so.
    events->PointerDown(0, {10, 10});
    EXPECT_TRUE(Logged("PointerDown on 'EventSystem', which is not enabled"));
    events->SetEnabled(true);
    // The press ignored while disabled was not kept for later.
    EXPECT_FALSE(events->IsPointerDown(0));
}

// The held press is dropped without a release event, so the log ends at the down. Code that tracks
// a held pedal must not count on an up event when the event system is disabled.
TEST_F(PointerRouting, DisablingTheEventSystemForgetsHeldPointers) {
    PointerEventHub* pedal = MakeHub("Pedal", root(), {0, 0, 100, 100});
    HubRecorder rec;
    rec.Attach(pedal);
    events->PointerDown(0, {50, 50});
    events->SetEnabled(false);
    events->SetEnabled(true);
    EXPECT_FALSE(events->IsPointerDown(0));
    events->PointerUp(0, {50, 50});
    EXPECT_TRUE(Logged("PointerUp for pointer 0, which is not down"));
    EXPECT_EQ(rec.log, (Strings{"down@50,50#0"}));
}

TEST_F(PointerRouting, ASecondDownOnTheSamePointerEndsTheFirstPressWithoutAClick) {
    PointerEventHub* a = MakeHub("A", root(), {0, 0, 100, 100});
    PointerEventHub* b = MakeHub("B", root(), {200, 0, 100, 100});
    HubRecorder rec;
    rec.Attach(a, "a.");
    rec.Attach(b, "b.");
    events->PointerDown(0, {50, 50});
    // Pointer 0 is still down on A, so this call first ends that press and then starts a new one
    // on B.
    events->PointerDown(0, {250, 50});
    events->PointerUp(0, {250, 50});
    EXPECT_TRUE(Logged("already down"));
    // A's release carries its old position (50, 50), not that of the new press, and no click
    // follows it.
    EXPECT_EQ(rec.log, (Strings{"a.down@50,50#0", "a.up@50,50#0", "b.down@250,50#0", "b.up@250,50#0",
                                "b.click@250,50#0"}));
}

TEST_F(PointerRouting, HandlersMayDestroyWhatThePointerIsOn) {
    PointerEventHub* popup = MakeHub("Popup", root(), {0, 0, 100, 100});
    PointerEventHub* behind = MakeHub("Behind", root(), {0, 0, 100, 100});
    // Created later, it would otherwise cover the popup and take the press.
    behind->transform()->SetAsFirstSibling();
    HubRecorder rec;
    rec.Attach(behind);
    // Destroys the popup immediately, while its own listener is running, so nothing that runs
    // after this handler may rely on the pressed object still existing.
    popup->onPointerDown.AddListener([&](PointerEventData&) { Object::DestroyImmediate(popup->gameObject()); });
    events->PointerDown(0, {50, 50});
    // 30 pixels is enough for a drag, and the object behind is now under the pointer, yet it must
    // not inherit the gesture.
    events->PointerMove(0, {80, 50});
    events->PointerUp(0, {80, 50});
    EXPECT_FALSE(events->IsPointerDown(0));
    EXPECT_TRUE(rec.log.empty());  // the press belonged to the popup, gone with it
    // The next tap reaches what was below.
    events->PointerDown(0, {50, 50});
    events->PointerUp(0, {50, 50});
    EXPECT_EQ(rec.log, (Strings{"down@50,50#0", "up@50,50#0", "click@50,50#0"}));
}

// A right press leaves the button's look and its click count alone. PointerUp is called without a
// button both times, so what differs is the button given to PointerDown.
TEST_F(PointerRouting, OnlyTheLeftButtonClicksAControl) {
    Button* button = MakeButton("Button", root(), {0, 0, 100, 100});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    events->PointerDown(0, {50, 50}, PointerButton::Right);
    EXPECT_NE(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    events->PointerUp(0, {50, 50});
    EXPECT_EQ(clicks, 0);
    events->PointerDown(0, {50, 50}, PointerButton::Left);
    events->PointerUp(0, {50, 50});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kv::test
