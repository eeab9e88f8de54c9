/*
 * Tests coroutine sequences and the Invoke timers on a component, at 60 frames per second. Blinker
 * provides the sequences; they count or log as they pass each wait, often with the frame number,
 * so a test can tell on which frame a wait ended. StartCoroutine runs a sequence up to its first
 * wait at once, and later ticks resume it. Deactivating or destroying the object ends its
 * sequences.
 */
#include "tests/support/SceneFixture.h"

#include <gmock/gmock.h>

namespace kv {
namespace {

using ::testing::ElementsAre;

class Blinker : public Component {
public:
    std::vector<std::string> events;
    int blinks = 0;
    bool gate = false;

    // Counts before it waits, so the first blink comes with the start itself. It has no end of its
    // own and runs until it is stopped.
    Sequence Blink() {
        for (;;) {
            ++blinks;
            co_await Wait(0.3f);
        }
    }
    Sequence Steps() {
        events.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        events.push_back("next@" + std::to_string(Time::frameCount()));
        co_await WaitUntil([this] { return gate; });
        events.push_back("gate@" + std::to_string(Time::frameCount()));
        co_await Inner();
        events.push_back("after-inner@" + std::to_string(Time::frameCount()));
    }
    Sequence Inner() {
        events.push_back("inner@" + std::to_string(Time::frameCount()));
        co_await Wait(0.1f);
        events.push_back("inner-done@" + std::to_string(Time::frameCount()));
    }
    // The co_return makes this a coroutine though it never waits, so it is finished as soon as it
    // has been run.
    Sequence Instant() {
        events.push_back("instant");
        co_return;
    }
    Sequence UsesInstant() {
        co_await Instant();
        events.push_back("continued@" + std::to_string(Time::frameCount()));
    }
};

class Sequences : public test::SceneFixture {
protected:
    Blinker* MakeBlinker() { return GameObject::Create("Lamp")->AddComponent<Blinker>(); }
};

// Started after frame 1, so it begins there. The gate opens after frame 4 and is seen on frame 5,
// where the inner sequence begins with no frame lost. Its end on frame 11 resumes the outer one on
// that same frame.
TEST_F(Sequences, WaitsFollowGameTimeFramesAndPredicates) {
    auto* b = MakeBlinker();
    engine->Tick();  // frame 1
    b->StartCoroutine(b->Steps());
    engine->TickFrames(3);
    b->gate = true;
    engine->TickFrames(10);
    // 0.1 s at 60 fps is six frames after the inner sequence began.
    EXPECT_THAT(b->events, ElementsAre("begin@1", "next@2", "gate@5", "inner@5", "inner-done@11",
                                       "after-inner@11"));
}

TEST_F(Sequences, AwaitingAFinishedSequenceContinuesAtOnce) {
    auto* b = MakeBlinker();
    engine->Tick();
    b->StartCoroutine(b->UsesInstant());
    // There is no tick between start and check: awaiting a finished sequence must not cost a
    // frame.
    EXPECT_THAT(b->events, ElementsAre("instant", "continued@1"));
}

TEST_F(Sequences, TimedWaitsEndOnTheFrameTheirTimeIsReached) {
    auto* b = MakeBlinker();
    b->StartCoroutine(b->Blink());
    EXPECT_EQ(b->blinks, 1);
    // 17 frames are about 0.283 s, just short of the wait.
    engine->TickFrames(17);
    EXPECT_EQ(b->blinks, 1);
    engine->Tick();  // 18 frames = 0.3 s
    EXPECT_EQ(b->blinks, 2);
}

TEST_F(Sequences, StopWithTheirObjectAndStayStopped) {
    auto* b = MakeBlinker();
    b->StartCoroutine(b->Blink());
    engine->RunFor(1.0);
    int before = b->blinks;
    // Blinks at 0, 0.3, 0.6 and 0.9 s.
    EXPECT_EQ(before, 4);
    // Switched off and on with no frame between, so the stop has to happen in SetActive itself and
    // not in a later tick.
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    engine->RunFor(1.0);
    EXPECT_EQ(b->blinks, before) << "a deactivated object's sequences do not come back";

    b->SetEnabled(false);
    // Starting works on a disabled component too. The two new blinks come at once and after 0.3 s.
    b->StartCoroutine(b->Blink());
    engine->RunFor(0.35);
    EXPECT_EQ(b->blinks, before + 2) << "disabling the component alone does not stop them";

    Ref<Blinker> ref(b);
    Object::Destroy(b->gameObject());
    engine->RunFor(1.0);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(Sequences, StopCoroutineStopsOnlyThatOne) {
    auto* b = MakeBlinker();
    auto first = b->StartCoroutine(b->Blink());
    b->StartCoroutine(b->Blink());
    EXPECT_EQ(b->blinks, 2);
    b->StopCoroutine(first);
    // Both blinked at the start; just the second is left to blink at 0.3 s, which makes three.
    engine->RunFor(0.3);
    EXPECT_EQ(b->blinks, 3);
}

TEST_F(Sequences, CannotStartOnAnInactiveObject) {
    auto* b = MakeBlinker();
    b->gameObject()->SetActive(false);
    // The sequence object is created, but its body does not run until it is started, so the count
    // stays at zero. The refused start returns a handle that tests false.
    EXPECT_FALSE(b->StartCoroutine(b->Blink()));
    EXPECT_EQ(b->blinks, 0);
    EXPECT_TRUE(Logged("not started"));
}

TEST_F(Sequences, AwaitSceneLoad) {
    SceneManager::Register("Play", [](Scene&) { GameObject::Create("Spawnpoint"); });
    auto* keeper = GameObject::Create("Keeper");
    // The sequence stops with its object, so its object has to survive the scene change it waits
    // for.
    Object::DontDestroyOnLoad(keeper);
    auto* b = keeper->AddComponent<Blinker>();
    // A static function taking the pointer as a parameter, since a coroutine keeps its own copy of
    // parameters. A lambda's captures would live in the lambda and could be gone when the sequence
    // resumes.
    struct Loader {
        static Sequence Load(Blinker* b) {
            auto op = SceneManager::LoadSceneAsync("play");
            co_await op;
            b->events.push_back(GameObject::Find("Spawnpoint") ? "loaded" : "missing");
        }
    };
    b->StartCoroutine(Loader::Load(b));
    engine->TickFrames(4);
    EXPECT_THAT(b->events, ElementsAre("loaded"));
}

TEST_F(Sequences, RealtimeWaitIgnoresTimeScale) {
    auto* b = MakeBlinker();
    struct Pause {
        static Sequence Run(Blinker* b) {
            co_await WaitRealtime(0.5f);
            b->events.push_back("woke");
        }
    };
    Time::SetTimeScale(0.0f);
    b->StartCoroutine(Pause::Run(b));
    // At 60 frames per second the 0.5 s are up after 30 frames; one more gives room for rounding.
    // Game time has not moved at all.
    engine->TickFrames(31);
    EXPECT_THAT(b->events, ElementsAre("woke"));
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
}

TEST_F(Sequences, InvokeRepeatingStopsOnCancelByName) {
    auto* b = MakeBlinker();
    int signal = 0, reverse = 0;
    b->InvokeRepeating("Signal", 0.0f, 0.5f, [&] { ++signal; });
    // Due at 1.2 s, so it is still pending when Signal is cancelled, which shows that a cancel by
    // name leaves other calls alone. It fires once and is then no longer listed.
    b->Invoke("AudioReverse", 1.2f, [&] { ++reverse; });
    engine->RunFor(1.0);
    EXPECT_EQ(signal, 3);  // at 0, 0.5 and 1.0 s
    EXPECT_TRUE(b->IsInvoking("Signal"));
    b->CancelInvoke("Signal");
    EXPECT_FALSE(b->IsInvoking("Signal"));
    EXPECT_TRUE(b->IsInvoking("AudioReverse"));
    engine->RunFor(1.0);
    EXPECT_EQ(signal, 3);
    EXPECT_EQ(reverse, 1);
    EXPECT_FALSE(b->IsInvoking("AudioReverse"));
}

TEST_F(Sequences, InvokeDiesWithItsComponent) {
    auto* b = MakeBlinker();
    int calls = 0;
    b->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++calls; });
    // The object goes at the end of the first frame, well before the first call is due at 0.1 s.
    Object::Destroy(b->gameObject());
    engine->RunFor(1.0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kv
