/*
 * Drives an Animator frame by frame at 60 per second and checks which state it plays, how far into
 * it it is and where its limbs end up. A small controller built in code is shared by the tests,
 * and its states and durations are chosen so that the frame counts come out whole. The first frame
 * after a controller is set enters the default state, so many tests tick once before they change
 * parameters. The arm tests check the two-bone solver directly and then through the IK callback,
 * where goals have to be set again for each frame.
 */
#include "engine/animation/AnimatorState.h"
#include "engine/animation/FigureRig.h"
#include "tests/support/SceneFixture.h"

#include <functional>
#include <limits>

namespace kv {
namespace {

using Mode = AnimatorCondition::Mode;

// Idle <-> Walk on "speed"; "fire" shoots once from Idle; a short non-looping Shoot and a Wave
// that both go back to Idle when their pass ends; Fall from anywhere while not "grounded".
std::shared_ptr<const AnimatorController> TestController() {
    AnimatorController c;
    c.name = "Test";
    // "grounded" has to default to true, or the transition from any state would send every test to
    // Fall at the start.
    c.parameters = {{"speed", AnimatorParameterType::Float},
                    {"grounded", AnimatorParameterType::Bool, 0.0f, true},
                    {"fire", AnimatorParameterType::Trigger}};
    c.defaultState = "Idle";
    AnimatorState idle{"Idle", "Idle", true, 1.0f, 1.0f, {}};
    // Walking fades in over 0.25 s, which the cross-fade test counts out as 15 frames, while
    // shooting cuts over at once.
    idle.transitions = {{"Walk", {{Mode::Greater, "speed", 0.5f}}, 0.25f}, {"Shoot", {{Mode::If, "fire"}}, 0.0f}};
    AnimatorState walk{"Walk", "Walk", true, 1.0f, 1.0f, {}};
    walk.transitions = {{"Idle", {{Mode::Less, "speed", 0.5f}}, 0.25f}};
    // One pass of Shoot takes 0.5 s, which is 30 frames, and it doesn't loop.
    AnimatorState shoot{"Shoot", "Idle", false, 0.5f, 1.0f, {}};
    // An empty condition list means the transition is taken when the pass ends, not immediately.
    shoot.transitions = {{"Idle", {}, 0.0f}};
    AnimatorState wave{"Wave", "Dance1", true, 1.0f, 1.0f, {}};
    // Wave loops, yet this transition without conditions still takes it out after its first pass
    // of 1 s.
    wave.transitions = {{"Idle", {}, 0.0f}};
    AnimatorState fall{"Fall", "Jump", true, 1.0f, 1.0f, {}};
    fall.transitions = {{"Idle", {{Mode::If, "grounded"}}, 0.0f}};
    c.states = {idle, walk, shoot, wave, fall};
    // Applies whichever state is playing, Fall included, so the animator must not keep re-entering
    // Fall while "grounded" stays false.
    c.anyStateTransitions = {{"Fall", {{Mode::IfNot, "grounded"}}, 0.1f}};
    return std::make_shared<const AnimatorController>(std::move(c));
}

class AnimatorFixture : public test::SceneFixture {
protected:
    // No frame has run yet when a test body starts, so the current state name is still empty
    // there.
    AnimatorFixture() {
        animator = GameObject::Create("Driver")->AddComponent<Animator>();
        animator->controller = TestController();
    }
    // Reaches the animator's internal state, used to ask whether a fade is running, which the
    // tests don't read from the component itself.
    Animator::State& state() { return AnimatorAccess::Of(*animator); }
    // Belongs to its GameObject. The table test destroys that object and points this at a new one.
    Animator* animator;
};

struct Step {
    std::function<void(Animator&)> act;  ///< before the frames run
    int frames;                          ///< at 60 per second
    const char* state;                   ///< playing afterwards
};
struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(AnimatorFixture, ParametersTriggersTransitionsAndPlay) {
    // For steps that only let time pass.
    auto none = [](Animator&) {};
    // The frame that enters a state leaves its time at 0. Shoot therefore shows for 29 more frames
    // and gives way on the 30th, when 30/60 s reaches its 0.5 s. Entering the default state and
    // leaving it again can both happen within the first frame, which is why one frame is enough to
    // get from nothing to Walk or Shoot.
    const std::vector<Case> cases = {
        {"the default state is entered on the first frame", {{none, 0, ""}, {none, 1, "Idle"}}},
        {"a float above its threshold walks, below it idles",
         {{[](Animator& a) { a.SetFloat("speed", 1.0f); }, 1, "Walk"},
          {none, 30, "Walk"},
          {[](Animator& a) { a.SetFloat("speed", 0.2f); }, 1, "Idle"}}},
        {"a trigger fires once and is used up",
         {{[](Animator& a) { a.SetTrigger("fire"); }, 1, "Shoot"},  // the first frame enters Idle, then fires
          {none, 29, "Shoot"},
          {none, 1, "Idle"},  // the pass of 0.5 s ended
          {none, 60, "Idle"}}},
        {"a trigger no transition of the state uses waits for one that does",
         {{[](Animator& a) { a.SetFloat("speed", 1.0f); }, 2, "Walk"},
          {[](Animator& a) { a.SetTrigger("fire"); }, 10, "Walk"},
          {[](Animator& a) { a.SetFloat("speed", 0.0f); }, 1, "Idle"},
          {none, 1, "Shoot"}}},
        {"a reset trigger fires nothing",
         {{none, 1, "Idle"}, {[](Animator& a) { a.SetTrigger("fire"); a.ResetTrigger("fire"); }, 5, "Idle"}}},
        {"Play enters a state at once, and its end goes on",
         {{[](Animator& a) { a.Play("Shoot"); }, 0, "Shoot"}, {none, 29, "Shoot"}, {none, 1, "Idle"}}},
        {"a looping state with an end transition leaves after one pass",
         {{[](Animator& a) { a.Play("Wave"); }, 59, "Wave"}, {none, 1, "Idle"}}},
        {"a transition from any state is taken once, not on every frame",
         {{none, 1, "Idle"}, {[](Animator& a) { a.SetBool("grounded", false); }, 30, "Fall"}}},
        {"unknown names and types change nothing",
         {{none, 1, "Idle"},
          {[](Animator& a) {
               // Had one of these slipped through, the state would show it: "speed" read as 1
               // would lead to Walk, and "grounded" at 0 would lead to Fall.
               a.SetFloat("nope", 1.0f);
               a.SetBool("speed", true);
               a.SetFloat("grounded", 0.0f);
               a.Play("Nowhere");
           },
           5, "Idle"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh animator, since parameters, waiting triggers and the current
        // state would otherwise leak into the next one. The old one goes immediately so that it
        // doesn't take part in the coming frames.
        Object::DestroyImmediate(animator->gameObject());
        animator = GameObject::Create("Driver")->AddComponent<Animator>();
        animator->controller = TestController();
        for (const Step& s : c.steps) {
            s.act(*animator);
            // A count of 0 runs no frame, so the check then sees what the action did by itself.
            engine->TickFrames(s.frames);
            EXPECT_EQ(animator->GetCurrentStateName(), s.state);
        }
    }
}

TEST_F(AnimatorFixture, UnknownNamesAreWarnedAboutOnce) {
    // Game code tends to make such calls every frame, so a repeated mistake must give one log
    // line, not one per call.
    for (int i = 0; i < 3; ++i) {
        animator->SetFloat("nope", 1.0f);
        animator->Play("Nowhere");
        animator->SetBool("speed", true);
    }
    EXPECT_EQ(CountLogged("no parameter 'nope'"), 1);
    EXPECT_EQ(CountLogged("no state 'Nowhere'"), 1);
    EXPECT_EQ(CountLogged("parameter 'speed' is a Float, not a Bool"), 1);
    // The Bool write to a Float parameter was refused, so the value is still the default.
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0.0f);
    EXPECT_TRUE(animator->GetBool("grounded"));  // its default
    EXPECT_TRUE(animator->HasState("Walk"));
    // The states all sit on layer 0, so the same name isn't found on layer 1.
    EXPECT_FALSE(animator->HasState("Walk", 1));

    // A NaN compares false with every threshold, so storing it would leave the speed transitions
    // stuck; the previous value is kept instead.
    animator->SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0.0f);
    EXPECT_TRUE(Logged("nan for 'speed' refused"));

    AnimatorController broken = *TestController();
    // states[0] is Idle. The added transition has no conditions, so it falls due when Idle's 1 s
    // pass ends, and the 90 frames below run well past that point.
    broken.states[0].transitions.push_back({"Gone", {}, 0.0f});
    animator->controller = std::make_shared<const AnimatorController>(broken);
    engine->TickFrames(90);  // the broken transition is never taken
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_EQ(CountLogged("goes to 'Gone', which is no state of it"), 1);
}

TEST_F(AnimatorFixture, CrossFadesForTheTransitionsDurationAndTimeFollowsTheSpeed) {
    engine->Tick();
    // The tick before this has already entered Idle, so the next one makes only the step to Walk
    // and starts its fade.
    animator->SetFloat("speed", 1.0f);
    engine->Tick();
    ASSERT_EQ(animator->GetCurrentStateName(), "Walk");
    EXPECT_TRUE(state().fading());
    // The fade takes 15 frames: after 14 it is still running, and one more ends it.
    engine->TickFrames(14);  // 0.25 s in all
    EXPECT_TRUE(state().fading());
    engine->Tick();
    EXPECT_FALSE(state().fading());
    // Fifteen frames after entering, the time is 15/60, as the entering frame itself adds nothing.
    EXPECT_NEAR(animator->GetCurrentStateTime(), 15.0f / 60.0f, 1e-4f);

    animator->speed = 2.0f;
    engine->TickFrames(6);
    // Six frames at double speed add 12/60 to the 15/60 already played.
    EXPECT_NEAR(animator->GetCurrentStateTime(), 27.0f / 60.0f, 1e-4f);

    animator->SetEnabled(false);  // a disabled animator holds still
    engine->TickFrames(6);
    EXPECT_NEAR(animator->GetCurrentStateTime(), 27.0f / 60.0f, 1e-4f);
}

TEST_F(AnimatorFixture, ANewControllerStartsOverWithItsDefaults) {
    engine->Tick();
    animator->SetFloat("speed", 1.0f);
    animator->SetBool("grounded", false);
    engine->Tick();
    animator->controller = TestController();
    // Assigning a controller takes effect before any frame runs: the state is left and the
    // parameters are back at their defaults.
    EXPECT_EQ(animator->GetCurrentStateName(), "");
    EXPECT_TRUE(animator->GetBool("grounded"));
    engine->Tick();
    // Also shows that "speed" was reset, because a leftover 1.0 would have led on to Walk within
    // this same frame.
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    animator->controller = nullptr;
    engine->Tick();
    EXPECT_EQ(animator->GetCurrentStateName(), "");
}

TEST_F(AnimatorFixture, AListenerMaySwitchOtherAnimatorsOffAndOnMidFrame) {
    auto make = [] {
        auto* a = GameObject::Create("Other")->AddComponent<Animator>();
        a->controller = TestController();
        return a;
    };
    Animator* second = make();
    Animator* third = make();
    // Starts disabled so that the listener has one animator to switch on as well as one to switch
    // off.
    third->SetEnabled(false);
    int calls = 0;
    animator->onAnimatorIK.AddListener([&](int) {
        // The callback comes again in later frames; acting only the first time leaves the switches
        // as they were set.
        if (++calls > 1) return;
        second->SetEnabled(false);
        third->SetEnabled(true);
    });
    engine->Tick();
    EXPECT_EQ(second->GetCurrentStateName(), "");  // switched off before its turn
    EXPECT_EQ(third->GetCurrentStateName(), "Idle");  // switched on: played in the same frame
    engine->TickFrames(3);
    EXPECT_EQ(second->GetCurrentStateName(), "");
    // It entered Idle in the frame that enabled it, so just the three later frames count.
    EXPECT_NEAR(third->GetCurrentStateTime(), 3.0f / 60.0f, 1e-4f);
}

// An arm hanging straight down from the shoulder: 0.3 m upper arm, 0.3 m forearm.
class Arm : public test::SceneFixture {
protected:
    Arm() {
        shoulder = GameObject::Create("UpperArmL")->transform();
        shoulder->SetPosition({0, 1.5f, 0});
        elbow = GameObject::Create("LowerArmL", shoulder)->transform();
        elbow->SetLocalPosition({0, -0.3f, 0});
        // With this bend the hand rests about 0.598 m from the shoulder (2 × 0.3 × cos 5°), just
        // short of the 0.6 m limit.
        elbow->SetLocalEulerAngles({-10, 0, 0});  // bent a little forward
        hand = GameObject::Create("HandL", elbow)->transform();
        hand->SetLocalPosition({0, -0.3f, 0});
    }
    Transform *shoulder, *elbow, *hand;
};

TEST_F(Arm, TwoBonesReachTheirGoalOrPointAtIt) {
    struct Reach {
        const char* name;
        Vector3 goal;
        float weight;
        Vector3 expected;  ///< where the hand ends
    };
    // Read before anything is solved, as the weighted cases are measured from this pose.
    const Vector3 rest = hand->position();
    // About 0.47 m from the shoulder, within the arm's 0.6 m. The far goal is 3 m away, so the
    // hand stops 0.6 m along that direction, at z = 0.6.
    const Vector3 near = {0.2f, 1.2f, 0.3f};
    const Vector3 far = {0, 1.5f, 3.0f};
    const std::vector<Reach> cases = {
        {"reachable", near, 1.0f, near},
        {"out of reach: straight towards it", far, 1.0f, Vector3{0, 1.5f, 0.6f}},
        {"weight 0 leaves the limb", near, 0.0f, rest},
        {"half weight goes half way", near, 0.5f, Vector3::Lerp(rest, near, 0.5f)},
    };
    const Quaternion shoulderRest = shoulder->localRotation(), elbowRest = elbow->localRotation();
    for (const Reach& c : cases) {
        SCOPED_TRACE(c.name);
        // The solver changes the rotations in place. Without the reset, a case would start from
        // the previous one's pose, and weight 0 would no longer give the rest position.
        shoulder->SetLocalRotation(shoulderRest);
        elbow->SetLocalRotation(elbowRest);
        SolveTwoBone(*shoulder, *elbow, *hand, c.goal, c.weight);
        EXPECT_LT(Vector3::Distance(hand->position(), c.expected), 2e-3f)
            << hand->position().x << "," << hand->position().y << "," << hand->position().z;
        // The bones keep their lengths.
        EXPECT_NEAR(Vector3::Distance(shoulder->position(), elbow->position()), 0.3f, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(elbow->position(), hand->position()), 0.3f, 1e-4f);
    }
}

TEST_F(Arm, AnAnimatorBendsTheLimbTowardsTheGoalSetInItsCallback) {
    auto* body = GameObject::Create("Body");
    auto* hips = GameObject::Create("Hips", body->transform());
    // The animator sits on Body, so the arm has to hang below it to be one of its limbs.
    shoulder->SetParent(hips->transform());
    auto* animator = body->AddComponent<Animator>();
    animator->controller = TestController();
    Vector3 goal;
    // The listener captures this and the goal by reference, so the test can change both between
    // frames.
    bool pin = false;
    animator->onAnimatorIK.AddListener([&](int layer) {
        EXPECT_EQ(layer, 0);
        if (!pin) return;
        animator->SetIKPosition(AvatarIKGoal::LeftHand, goal);
        animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
        animator->SetIKRotation(AvatarIKGoal::LeftHand, Quaternion::Euler(0, 90, 0));
        animator->SetIKRotationWeight(AvatarIKGoal::LeftHand, 1.0f);
    });
    engine->Tick();  // posed as animated
    // About 0.41 m from the shoulder, so the arm can reach it fully and the hand must land on it.
    goal = shoulder->position() + Vector3{0.25f, -0.25f, 0.2f};
    pin = true;
    engine->Tick();
    EXPECT_LT(Vector3::Distance(hand->position(), goal), 2e-3f);
    EXPECT_LT(Quaternion::Angle(hand->rotation(), Quaternion::Euler(0, 90, 0)), 0.5f);
    pin = false;  // no goal set this frame: the arm goes back to its animated pose
    engine->Tick();
    // Weights and goals last for one frame only: a callback that sets nothing releases the hand.
    EXPECT_GT(Vector3::Distance(hand->position(), goal), 0.1f);
}

}  // namespace
}  // namespace kv
