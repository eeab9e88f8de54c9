// Events: listeners, tokens, and changes to the list while it is being invoked.
#include "platform/event.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Three listeners are registered and only the middle one is taken out, so Invoke(2) still calls a
// before c. A removal that closed the gap by swapping entries would show up as a wrong order in
// calls.
TEST(Event, ListenersRunInOrderAndATokenRemovesExactlyItsOwn) {
    Event<int> event;
    std::vector<std::string> calls;
    auto a = event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    auto b = event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    auto c = event.AddListener([&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_NE(a, b);
    event.Invoke(1);
    EXPECT_TRUE(event.RemoveListener(b));
    EXPECT_FALSE(event.RemoveListener(b));                 // already gone
    EXPECT_FALSE(event.RemoveListener(ListenerToken{}));   // names nothing
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));

    // A null callable yields a token that tests false and adds no entry: the count stays at 2, for
    // a and c.
    EXPECT_FALSE(event.AddListener(nullptr));
    EXPECT_EQ(event.listenerCount(), 2);
    event.RemoveAllListeners();
    event.Invoke(3);
    // Three calls from Invoke(1) and two from Invoke(2); Invoke(3) finds the list empty and adds
    // none.
    EXPECT_EQ(calls.size(), 5u);
    (void)c;
}

TEST(Event, AListenerThatRemovesItselfDuringInvokeRunsOnce) {
    Event<> event;
    int selfCalls = 0, otherCalls = 0;
    ListenerToken self;
    // The listener captures self by reference because AddListener returns the token only after the
    // closure has been built; a copy would hold the empty token and remove nothing.
    self = event.AddListener([&] {
        ++selfCalls;
        event.RemoveListener(self);  // destroys the callable that is running
    });
    event.AddListener([&] { ++otherCalls; });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(event.listenerCount(), 1);
}

TEST(Event, ChangesDuringInvokeApplyAsDocumented) {
    Event<> event;
    std::vector<std::string> calls;
    ListenerToken later;
    event.AddListener([&] {
        calls.push_back("first");
        if (later) {
            event.RemoveListener(later);  // not reached in this Invoke any more
            // Clearing the token limits this branch to the first Invoke. Otherwise every later
            // Invoke would add one more listener.
            later = {};
            event.AddListener([&] { calls.push_back("added"); });  // from the next Invoke on
        }
    });
    later = event.AddListener([&] { calls.push_back("later"); });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(Event, RemovingAllDuringInvokeStopsTheRestAndReentryWorks) {
    Event<int> event;
    std::vector<int> seen;
    // Trace: depth 0 is recorded and re-enters with 1, then depth 1 is recorded and empties the
    // list. Neither the nested nor the outer call reaches the second listener, so no 100 or 101
    // appears.
    event.AddListener([&](int depth) {
        seen.push_back(depth);
        if (depth == 0) event.Invoke(1);  // re-entered
        if (depth == 1) event.RemoveAllListeners();
    });
    event.AddListener([&](int depth) { seen.push_back(100 + depth); });
    event.Invoke(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(Event, ListenersAddedDuringInvokeDoNotDisturbTheOneRunning) {
    // Enough additions to move the list's storage while the first listener still runs and then
    // reads its own captures.
    Event<> event;
    std::vector<std::string> calls;
    const std::string name(64, 'x');  // too long for the short-string buffer: a moved capture would show
    event.AddListener([&, name] {
        for (int i = 0; i < 100; ++i) event.AddListener([&] { calls.push_back("added"); });
        calls.push_back(name);
    });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{name}));
    EXPECT_EQ(event.listenerCount(), 101);
    event.Invoke();
    // One name from the first Invoke, then one name and 100 "added" from the second. The 100
    // listeners registered during the second Invoke do not run in it.
    EXPECT_EQ(calls.size(), 1u + 1u + 100u);
}

TEST(Event, RemovalsInsideANestedInvokeHoldForTheOuterOne) {
    Event<int> event;
    std::vector<std::string> calls;
    ListenerToken second, third;
    event.AddListener([&](int depth) {
        calls.push_back("first" + std::to_string(depth));
        if (depth == 0) {
            event.Invoke(1);
            EXPECT_FALSE(event.RemoveListener(second));  // removed by the nested call, not yet swept
        }
    });
    second = event.AddListener([&](int depth) {
        calls.push_back("second" + std::to_string(depth));
        if (depth == 1) {
            EXPECT_TRUE(event.RemoveListener(second));
        }
    });
    third = event.AddListener([&](int depth) { calls.push_back("third" + std::to_string(depth)); });
    event.Invoke(0);
    // The first listener re-enters before the outer call reaches the second, so the whole nested
    // round comes first. The second then removes itself, and the outer call goes from first0
    // straight to third0.
    EXPECT_EQ(calls, (std::vector<std::string>{"first0", "first1", "second1", "third1", "third0"}));
    EXPECT_EQ(event.listenerCount(), 2);
    // The token for third still works after second is gone from in front of it, so a token must
    // not depend on a position in the list.
    EXPECT_TRUE(event.RemoveListener(third));
    EXPECT_EQ(event.listenerCount(), 1);
}

TEST(Event, AListenerMayDestroyTheEventItListensTo) {
    auto event = std::make_unique<Event<>>();
    int after = 0;
    // Captures the unique_ptr itself by reference, so the reset destroys the event, its list and
    // this closure while Invoke is on the stack. Invoke has to return without touching the event
    // again, which also leaves the second listener uncalled.
    event->AddListener([&] { event.reset(); });
    event->AddListener([&] { ++after; });
    event->Invoke();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(Event, ReferenceArgumentsReachEveryListener) {
    Event<PointerEventData&> event;
    // Use() must act on the caller's data: if each listener got a copy, both sawUsed and data.used
    // would stay false.
    event.AddListener([](PointerEventData& e) { e.Use(); });
    bool sawUsed = false;
    event.AddListener([&](PointerEventData& e) { sawUsed = e.used; });
    PointerEventData data;
    event.Invoke(data);
    EXPECT_TRUE(data.used);
    EXPECT_TRUE(sawUsed);
}

}  // namespace
}  // namespace kv
