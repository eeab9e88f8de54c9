// The night-light scheduler: its window (across midnight too), its checks on the sky's clock,
// the agents it tells, and the one-scheduler rule.
#include "tests/support/SceneFixture.h"

#include "game/lights/EnviroLightAgent.h"
#include "game/lights/EnviroLightManager.h"
#include "platform/sky.h"

namespace kv {
namespace {

class NightLights : public test::SceneFixture {
protected:
    NightLights() {
        sky = GameObject::Create("EnviroSky")->AddComponent<Sky>();
        // The sky's clock stands still, so the time set by At holds however long the engine runs.
        sky->progressTime = false;
    }
    EnviroLightAgent* Agent(const char* name) {
        auto* go = GameObject::Create(name);
        auto* light = GameObject::Create("Light", go->transform());
        auto* agent = go->AddComponent<EnviroLightAgent>();
        // The light is assigned after AddComponent but before the next tick, which is when the
        // tests see the agent registered and told its state.
        agent->targetLightObject = light;
        return agent;
    }
    // The ASSERT leaves only this function when it fails; the calling test goes on.
    void At(int hour, int minute) { ASSERT_TRUE(sky->SetTime(2026, 1, hour, minute, 0)); }

    Sky* sky;
};

TEST_F(NightLights, TheWindowWrapsMidnightAndEqualTimesMeanAlwaysOn) {
    struct Case {
        double now, onAt, offAt;
        bool on;
    };
    // The start belongs to the window and the end does not: with 17 to 5, 17.0 is on and 5.0 is
    // off. When the start is later than the end the window wraps, so 0.0 is on because it lies
    // before 5, and 12.0 is off because it lies in neither part.
    const Case cases[] = {
        {16.0 + 59 / 60.0, 17, 5, false}, {17.0, 17, 5, true}, {4.0 + 59 / 60.0, 17, 5, true}, {5.0, 17, 5, false},
        {0.0, 17, 5, true},               {12.0, 17, 5, false},
        {3.0, 8, 8, true},                {8.0, 8, 8, true},  // equal times: always on
        {6.5, 6.5, 18.25, true},          {6.49, 6.5, 18.25, false}, {18.2499, 6.5, 18.25, true},
        {18.25, 6.5, 18.25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnviroLightManager::IsWithin(c.now, c.onAt, c.offAt), c.on)
            << c.now << " in " << c.onAt << "-" << c.offAt;
}

TEST_F(NightLights, StreetLampsFollowTheSkyClockAcrossMidnightAndBackwards) {
    At(16, 59);
    // The scheduler comes before the agent, because an agent that finds none when it starts is not
    // registered later.
    auto* manager = GameObject::Create("EnviroLightManager")->AddComponent<EnviroLightManager>();
    auto* agent = Agent("StreetLamp0");
    engine->Tick();
    EXPECT_FALSE(agent->isOn) << "registered by day: told off";
    EXPECT_FALSE(agent->targetLightObject->activeSelf());
    EXPECT_EQ(manager->agents.size(), 1u);

    struct Step {
        int hour, minute;
        bool on;
    };
    // On at 17:00, through midnight, off at 05:00; then the clock set back into the evening.
    const Step steps[] = {{17, 0, true}, {23, 59, true}, {0, 30, true}, {4, 59, true}, {5, 0, false},
                          {12, 0, false}, {21, 0, true}, {16, 0, false}};
    for (const Step& s : steps) {
        At(s.hour, s.minute);
        // Slightly more than the one-second interval, so that at least one check falls after the
        // clock was moved.
        engine->RunFor(1.05);  // one check a second
        EXPECT_EQ(agent->isOn, s.on) << s.hour << ":" << s.minute;
        EXPECT_EQ(agent->targetLightObject->activeSelf(), s.on) << s.hour << ":" << s.minute;
    }
    // The lamp goes on at 17:00 and again at 21:00. The checks at 23:59, 0:30 and 4:59 find it on
    // already and must not apply the state again.
    EXPECT_EQ(CountLogged("StreetLamp0 ApplyState → True"), 2);
}

TEST_F(NightLights, AShortIntervalChecksEveryTwentiethOfASecondAndTheLogSaysSo) {
    At(10, 0);
    auto* go = GameObject::Create("EnviroLightManager");
    // Kept inactive while the fields are set, so that the scheduler starts with the short interval
    // and logging on.
    go->SetActive(false);
    auto* manager = go->AddComponent<EnviroLightManager>();
    manager->checkIntervalSeconds = 0.01f;
    manager->logCurrentTime = true;
    go->SetActive(true);
    engine->RunFor(0.5);
    int checks = CountLogged("[EnviroLightManager] 10.00h => ON=False (range 17.00-05.00)");
    // Half a second at 0.05 s gives 10 checks, with room for one at the start and one from
    // rounding. The 0.01 s asked for would mean a check on every frame, about 30 at 60 frames a
    // second.
    EXPECT_GE(checks, 10);
    EXPECT_LE(checks, 12) << "0.05 s at least between checks";
}

TEST_F(NightLights, ASecondSchedulerRemovesItselfAndTheFirstKeepsWorking) {
    At(20, 0);
    auto* first = GameObject::Create("First")->AddComponent<EnviroLightManager>();
    // Lets the first scheduler take its place as Instance before a second one exists.
    engine->Tick();
    GameObject::Create("Second")->AddComponent<EnviroLightManager>();
    engine->TickFrames(2);
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
    EXPECT_EQ(EnviroLightManager::Instance.get(), first);
    auto* agent = Agent("Lamp");
    engine->Tick();
    EXPECT_TRUE(agent->isOn) << "registered at night: told on at once";
}

TEST_F(NightLights, AgentsWithoutASchedulerOrDisabledNoLongerFollow) {
    At(20, 0);
    auto* early = Agent("Early");
    engine->Tick();
    EXPECT_TRUE(Logged("Early gagal register: EnviroLightManager belum ada!"));
    auto* manager = GameObject::Create("EnviroLightManager")->AddComponent<EnviroLightManager>();
    auto* later = Agent("Later");
    auto* gone = Agent("Gone");
    engine->Tick();
    // Only Later and Gone: Early tried before there was a scheduler and does not try again.
    EXPECT_EQ(manager->agents.size(), 2u);
    later->SetEnabled(false);
    EXPECT_EQ(manager->agents.size(), 1u);
    later->SetEnabled(true);  // not registered again
    Object::DestroyImmediate(gone);  // destroyed without a disable: skipped
    // By day the scheduler tells its agents to go off, so a lamp that stays on shows that it was
    // not told.
    At(8, 0);
    engine->RunFor(1.05);
    EXPECT_TRUE(later->isOn) << "keeps its last state";
    EXPECT_FALSE(early->isOn);
    // Proves that the check at 8:00 did run, so Later was left out rather than merely not reached
    // yet.
    EXPECT_FALSE(manager->lastState);
}

TEST_F(NightLights, WithoutASkyTheDevicesClockTells) {
    Object::DestroyImmediate(sky->gameObject());
    double hour = EnviroLightManager::GetCurrentHour();
    // The real time of day differs from run to run, so only the range of an hour value can be
    // checked.
    EXPECT_GE(hour, 0.0);
    EXPECT_LT(hour, 24.0);
}

}  // namespace
}  // namespace kv
