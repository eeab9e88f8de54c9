/*
 * Checks the driver's animator controller on a built character figure: which states exist, how
 * parameters move between them, and what the poses do to the joints. The fixture puts the figure
 * under the driver object and the Animator on the driver itself, so the tests set parameters on
 * one object and read joint transforms below it. Time passes only through the engine's ticks, so a
 * parameter or Play call is judged after the frames that follow it. The expected frame counts are
 * therefore part of the contract being tested.
 */
#include "content/characters/CharacterFigure.h"
#include "content/characters/DriverAnimator.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// A standing driver figure under an object with the driver's animator.
class DriverAnimatorTest : public SceneFixture {
protected:
    DriverAnimatorTest() {
        driver = GameObject::Create("Driver");
        figure = BuildCharacterFigure(0, driver->transform());
        animator = driver->AddComponent<Animator>();
        animator->controller = DriverAnimatorController();
        // One frame has already run when a test body starts, so tests that count frames count from
        // after this one.
        engine->Tick();
    }
    // Paths start at the figure, not at the driver. HipHeight dereferences the result directly, so
    // "Hips" has to exist for the pose test to run at all.
    Transform* Joint(const char* path) const { return figure->transform()->Find(path); }
    float HipHeight() const { return Joint("Hips")->localPosition().y; }

    GameObject* driver;
    GameObject* figure;
    Animator* animator;
};

TEST_F(DriverAnimatorTest, HasTheStatesAndParametersTheCharacterUses) {
    for (const char* s : {"Locomotion", "Jump", "Seated"}) EXPECT_TRUE(animator->HasState(s)) << s;
    for (int n = 1; n <= kDriverDances; ++n) EXPECT_TRUE(animator->HasState("Dance " + std::to_string(n)));
    // One past the last dance must be missing, which pins the number of dance states to exactly
    // kDriverDances.
    EXPECT_FALSE(animator->HasState("Dance " + std::to_string(kDriverDances + 1)));
    EXPECT_EQ(animator->GetCurrentStateName(), "Locomotion");
    animator->SetFloat("speed", 0.5f);
    animator->SetFloat("steer", -0.2f);
    animator->SetBool("jump", false);
    animator->SetBool("DriveBike", false);
    // The setters give nothing back to check, so the log is read instead: setting all four
    // parameters must leave no line from the animator.
    EXPECT_EQ(CountLogged("[Animator]"), 0);
}

TEST_F(DriverAnimatorTest, JumpSeatAndEmotesFollowTheParameters) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> act;
        int frames;
        const char* state;
    };
    // The rows run in order on one animator, and each starts from the state and parameters the row
    // before left behind, so moving or removing a row changes what later ones test. The emote rows
    // bracket a dance's length: 179 frames after Play it still runs, and 2 frames later, at 181,
    // it has ended.
    const std::vector<Case> cases = {
        {"the jump bool jumps", [](Animator& a) { a.SetBool("jump", true); }, 1, "Jump"},
        {"it stays in the jump while the bool holds", [](Animator&) {}, 20, "Jump"},
        {"and lands in locomotion when the jump is over", [](Animator& a) { a.SetBool("jump", false); }, 40, "Locomotion"},
        {"seated while driving", [](Animator& a) { a.SetBool("DriveBike", true); }, 1, "Seated"},
        {"no jump in the seat", [](Animator& a) { a.SetBool("jump", true); }, 5, "Seated"},
        {"up again on getting out",
         [](Animator& a) {
             // The seated row before left this bool true. Clearing both together lets the driver
             // land in Locomotion rather than start a jump on leaving the seat.
             a.SetBool("jump", false);
             a.SetBool("DriveBike", false);
         },
         1, "Locomotion"},
        {"an emote plays", [](Animator& a) { a.Play("Dance 2"); }, 60, "Dance 2"},
        {"walking ends it", [](Animator& a) { a.SetFloat("speed", 0.6f); }, 1, "Locomotion"},
        {"turning too", [](Animator& a) { a.SetFloat("speed", 0.0f); a.Play("Dance 1"); a.SetFloat("steer", -0.5f); }, 1,
         "Locomotion"},
        {"an emote left alone ends by itself", [](Animator& a) { a.SetFloat("steer", 0.0f); a.Play("Dance 3"); }, 179,
         "Dance 3"},
        {"", [](Animator&) {}, 2, "Locomotion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*animator);
        engine->TickFrames(c.frames);
        EXPECT_EQ(animator->GetCurrentStateName(), c.state);
    }
}

TEST_F(DriverAnimatorTest, PosesTheFigureStandingWalkingAndSeated) {
    engine->TickFrames(30);
    EXPECT_NEAR(HipHeight(), 0.95f, 0.03f);
    Transform* leftThigh = Joint("Hips/UpperLegL");
    // Idle: the legs hang straight.
    EXPECT_LT(Quaternion::Angle(leftThigh->localRotation(), Quaternion::identity), 3.0f);

    animator->SetFloat("speed", 1.0f);  // running: the thighs swing through a wide arc
    float widest = 0.0f;
    // A swinging thigh passes near its rest angle in every stride, so a single frame could read
    // almost zero. The largest angle over 60 frames is kept instead.
    for (int i = 0; i < 60; ++i) {
        engine->Tick();
        widest = std::max(widest, Quaternion::Angle(leftThigh->localRotation(), Quaternion::identity));
    }
    EXPECT_GT(widest, 35.0f);

    animator->SetFloat("speed", 0.0f);
    animator->SetBool("DriveBike", true);
    engine->TickFrames(30);  // past the cross-fade
    EXPECT_NEAR(HipHeight(), 0.08f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(leftThigh->localRotation(), Quaternion::identity), 90.0f, 0.5f);
    // The motions stay in place: the driver's own object never moves.
    EXPECT_EQ(driver->transform()->position(), Vector3::zero);
}

TEST_F(DriverAnimatorTest, AFaceWithBlendShapesOnTheHeadKeepsItsWeightsAndMovesWithTheHead) {
    auto mesh = Mesh::CreateBox({0.2f, 0.2f, 0.05f});
    // A blend shape frame holds one offset per vertex, so the vector is sized from the mesh. Here
    // every vertex moves down by 0.02.
    std::vector<Vector3> squint(mesh->vertices().size(), Vector3{0, -0.02f, 0});
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Squint", squint));
    auto* face = GameObject::Create("Face", Joint("Hips/Spine/Neck/Head"))->AddComponent<SkinnedMeshRenderer>();
    face->SetSharedMesh(mesh);
    face->SetBlendShapeWeight(0, 100.0f);
    animator->Play("Dance 1");  // arms up, the head swaying
    engine->Tick();
    // The reference is taken one frame into the dance, so the jump from the idle pose into it does
    // not count as swaying.
    const Vector3 first = face->bounds().center;
    float farthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        engine->Tick();
        // The greatest distance is kept because a sway can bring the head back near its start by
        // the last frame.
        farthest = std::max(farthest, Vector3::Distance(face->bounds().center, first));
    }
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(0), 100.0f);
    EXPECT_GT(farthest, 0.03f);  // the face rides on the swaying head
}

}  // namespace
}  // namespace kv::test
