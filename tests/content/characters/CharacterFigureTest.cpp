/*
 * Checks the driver figures as built scene objects, by the joints found under them and by where
 * those joints stand. The first test registers the characters, loads their templates from the
 * menu's folder and makes an instance of each. The second builds one figure directly and moves it
 * from sitting to standing.
 */
#include "content/characters/CharacterFigure.h"
#include "content/characters/Characters.h"
#include "game/flow/CharacterMenu.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

#include <set>
#include <tuple>

namespace kv::test {
namespace {

class CharacterFigureTest : public SceneFixture {};

// Paths are relative to the figure and name the whole chain down to a joint, so a part hung under
// the wrong parent is not found. Left and right limbs are both sampled.
const char* const kJoints[] = {"Hips", "Hips/Spine", "Hips/Spine/Neck/Head", "Hips/Spine/UpperArmL",
                               "Hips/Spine/UpperArmL/LowerArmL", "Hips/Spine/UpperArmR/LowerArmR/HandR",
                               "Hips/UpperLegL/LowerLegL/FootL", "Hips/UpperLegR/LowerLegR/FootR"};

TEST_F(CharacterFigureTest, SixteenDriversWithNamedJointsAndNoTwoAlike) {
    RegisterCharacters();
    auto drivers = Resources::LoadAll<Template>(CharacterMenu::kFolder);
    ASSERT_EQ(drivers.size(), 16u);
    // Shirt colour, height and hat make up a driver's look. A set drops equal entries, so two
    // drivers alike in all five values would leave 15 instead of 16.
    std::set<std::tuple<float, float, float, float, bool>> looks;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        EXPECT_EQ(drivers[i]->name, "Character" + std::to_string(i));
        GameObject* driver = Instantiate(*drivers[i]);
        Transform* figure = driver->transform()->Find("Figure");
        ASSERT_NE(figure, nullptr);
        for (const char* joint : kJoints) EXPECT_NE(figure->Find(joint), nullptr) << drivers[i]->name << " " << joint;
        Color shirt = figure->Find("Hips/Spine/SpineMesh")->GetComponent<MeshRenderer>()->sharedMaterial()->color();
        bool hat = figure->Find("Hips/Spine/Neck/Head/Hat") != nullptr;
        looks.insert({shirt.r, shirt.g, shirt.b, figure->localScale().y, hat});
        // Removed at once, so the next driver is built in a scene without this one.
        Object::DestroyImmediate(driver);
    }
    EXPECT_EQ(looks.size(), 16u);
}

TEST_F(CharacterFigureTest, SittingPutsTheSeatAtTheOriginWithThighsForwardAndShinsDown) {
    GameObject* figure = BuildCharacterFigure(3, GameObject::Create("Seat")->transform(), FigurePose::Sitting);
    Transform* thigh = figure->transform()->Find("Hips/UpperLegL");
    Transform* foot = figure->transform()->Find("Hips/UpperLegL/LowerLegL/FootL");
    // The knee is a copied position, while thigh and foot are pointers that give the current
    // position whenever they are asked. That is why these two can be used again after the pose
    // changes.
    Vector3 knee = figure->transform()->Find("Hips/UpperLegL/LowerLegL")->position();
    EXPECT_GT(knee.z - thigh->position().z, 0.3f) << "the thigh points forward";
    EXPECT_LT(foot->position().y, knee.y - 0.3f) << "the shin hangs down";
    // The hips rest 0.08 above the seat's origin, times the figure's own height scale, because
    // drivers differ in size.
    EXPECT_NEAR(figure->transform()->Find("Hips")->position().y, 0.08f * figure->transform()->localScale().y, 0.02f);

    // Poses the same figure again instead of building another, so this also shows that nothing of
    // the sitting pose remains in the legs.
    SetFigurePose(figure, FigurePose::Standing);
    EXPECT_NEAR(foot->position().x, thigh->position().x, 1e-3f);
    EXPECT_LT(foot->position().y, 0.1f) << "standing, the feet are on the ground";
}

}  // namespace
}  // namespace kv::test
