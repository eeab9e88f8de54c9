// Per-run values: each engine has its own, from the default, and drops them with itself.
#include "engine/core/Engine.h"
#include "platform/run_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// These are const and still take assignments, because what is written belongs to the running
// engine and not to the global object.
const PerRun<int> runCounter{7};
const PerRun<std::string> runName{"fresh"};
const PerRun<std::vector<int>> runList;
const PerRun<Ref<GameObject>> runHolder;

struct RunMarker : Component {};

TEST(PerRunTest, AValueStartsFromItsDefaultAndTakesWritesAsThePlainStaticDid) {
    Log::SetEcho(false);
    Engine engine;
    EXPECT_EQ(RunValuesInUse(engine), 0u);
    EXPECT_EQ(runCounter, 7);
    runCounter += 3;
    ++runCounter;
    runCounter -= 1;
    // 7 + 3 + 1 - 1 = 10; the default itself stays 7, as initial() shows below.
    EXPECT_EQ(runCounter, 10);
    runName = "used";
    EXPECT_EQ(runName.value(), "used");
    runList.value().push_back(4);
    EXPECT_EQ(runList.value().size(), 1u);
    EXPECT_EQ(runCounter.initial(), 7);
    // The counter, the name and the list have been used by now; runHolder was not touched and does
    // not count.
    EXPECT_EQ(RunValuesInUse(engine), 3u);
}

TEST(PerRunTest, ASecondEngineStartsFromDefaults) {
    Log::SetEcho(false);
    {
        // The inner scope destroys this engine before the second is built, so the four values set
        // here must go with it.
        Engine first;
        runCounter = 99;
        runName = "first run";
        runList.value() = {1, 2, 3};
        runHolder = GameObject::Create("Holder");
        EXPECT_TRUE(static_cast<bool>(runHolder));
    }
    Engine second;
    EXPECT_EQ(RunValuesInUse(second), 0u);
    EXPECT_EQ(runCounter, 7);
    EXPECT_EQ(runName.value(), "fresh");
    EXPECT_TRUE(runList.value().empty());
    EXPECT_FALSE(static_cast<bool>(runHolder));
    EXPECT_EQ(runHolder, nullptr);
}

TEST(PerRunTest, AHolderReadsThroughToItsObjectAndAsMissingOnceTheObjectGoes) {
    Log::SetEcho(false);
    Engine engine;
    GameObject* go = GameObject::Create("Holder");
    runHolder = go;
    EXPECT_EQ(runHolder.get(), go);
    EXPECT_EQ(runHolder->name(), "Holder");
    Object::DestroyImmediate(go);
    EXPECT_EQ(runHolder.get(), nullptr);
}

TEST(PerRunTest, ClaimingAnInstanceKeepsTheFirstAndDestroysTheCopy) {
    Log::SetEcho(false);
    // The static outlives the engine, but the reference claimed through it is that engine's own.
    static const PerRun<Ref<RunMarker>> instance;
    Engine engine;
    auto* first = GameObject::Create("First")->AddComponent<RunMarker>();
    auto* copy = GameObject::Create("Copy")->AddComponent<RunMarker>();
    Ref<RunMarker> copyRef = copy;
    EXPECT_TRUE(ClaimInstance(instance, first));
    EXPECT_FALSE(ClaimInstance(instance, copy));
    // The copy is looked at only after a frame, so ClaimInstance need not destroy it on the spot.
    engine.Tick();
    EXPECT_EQ(instance.get(), first);
    EXPECT_FALSE(static_cast<bool>(copyRef));
}

TEST(PerRunDeathTest, UsingAValueWithNoEngineStopsWithAHint) {
    // The statement runs in a child process, which has to die with output matching this text; no
    // engine may be alive here.
    EXPECT_DEATH((void)runCounter.value(), "Did you create an Engine first");
}

}  // namespace
}  // namespace kv
