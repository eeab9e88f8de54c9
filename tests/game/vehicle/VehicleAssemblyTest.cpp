/*
 * Builds small truck hierarchies by hand and checks what the vehicle components make of them:
 * which node a name search finds, which nodes are moved, switched off or reset, and which parts
 * `Generate` stores in its fields. Tests of static helpers and of moves work on loose objects,
 * while tests of `Generate` go through `Build`, so that name look-ups are confined to one
 * template. Those tests keep pointers captured inside the builder and inspect the objects made
 * there, ignoring the instance that `Build` returns. Many cases also check the log text, so
 * changing a message's wording breaks them.
 */
#include "game/vehicle/VehicleDoors.h"
#include "game/vehicle/VehicleGenerator.h"
#include "game/vehicle/VehicleSuspension.h"
#include "game/vehicle/VehicleView.h"
#include "game/vehicle/VehicleWiper.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

namespace kv::test {
namespace {

// Shared helpers for putting hierarchies together. Order matters when using them: children are
// created one after another, and the depth-first search test depends on that order.
class VehicleAssemblyTest : public SceneFixture {
protected:
    static GameObject* Child(GameObject* parent, const char* name) {
        return GameObject::Create(name, parent->transform());
    }
    /// Runs `build` as a template builder, so its look-ups see only what it made.
    GameObject* Build(const std::string& name, const std::function<void(GameObject*)>& build) {
        // The builder must return the root it created, because that object becomes the template.
        // `build` adds components and children to it first, so a `Generate` call inside `build`
        // already finds the complete tree.
        auto t = MakeTemplate(name, [&] {
            auto* root = GameObject::Create(name);
            build(root);
            return root;
        });
        return Instantiate(*t);
    }
};

TEST_F(VehicleAssemblyTest, FindChildByNameSearchesDepthFirstInChildOrder) {
    // The tree holds each searched name twice. Going depth first, the search enters Model, then
    // Cab, and meets the nested Mods before it returns to the root's own Mods. A breadth-first
    // search would return the direct child instead and fail here.
    auto* root = GameObject::Create("Truck");
    auto* model = Child(root, "Model");
    auto* nested = Child(Child(model, "Cab"), "Mods");
    Child(root, "Mods");  // directly under the root, but after the model
    auto* deep = Child(Child(Child(model, "Chassis"), "Axle"), "Hub");
    auto* hubLater = Child(root, "Hub");

    EXPECT_EQ(VehicleGenerator::FindChildByName(root->transform(), "Mods"), nested->transform());
    // The first Hub lies four levels down, under Model, Chassis and Axle, yet it still wins over
    // the Hub directly under the root because Model comes earlier among the root's children.
    EXPECT_EQ(VehicleGenerator::FindChildByName(root->transform(), "Hub"), deep->transform());
    EXPECT_NE(VehicleGenerator::FindChildByName(root->transform(), "Hub"), hubLater->transform());
    EXPECT_EQ(VehicleGenerator::FindChildByName(root->transform(), "Truck"), nullptr);  // the root itself is no child
    EXPECT_EQ(VehicleGenerator::FindChildByName(root->transform(), "Nothing"), nullptr);
    EXPECT_EQ(VehicleGenerator::FindChildByName(nullptr, "Mods"), nullptr);
}

// `HandleMods` takes the model but parents the folder it finds to the generator's own object, so
// the generator sits on the root and the model is a child of it.
TEST_F(VehicleAssemblyTest, HandleModsMovesTheFolderUnderTheGeneratorAndHidesEveryVariant) {
    auto* root = GameObject::Create("Truck_3");
    auto* generator = root->AddComponent<VehicleGenerator>();
    auto* model = Child(root, "Model");
    // Mods is placed two levels below the model, so looking only at the model's direct children
    // would miss it.
    auto* mods = Child(Child(model, "Body"), "Mods");
    auto* exhaust = Child(mods, "Exhaust_0");
    auto* grandchild = Child(exhaust, "Pipe");
    Child(mods, "RoofBar_2");

    generator->HandleMods(model);

    EXPECT_EQ(mods->transform()->parent(), root->transform());
    EXPECT_TRUE(root->transform()->Find("Mods/RoofBar_2"));
    for (Transform* variant : mods->transform()->children()) EXPECT_FALSE(variant->gameObject()->activeSelf());
    // `activeSelf` is the node's own flag. Pipe is hidden through its inactive parent, but its
    // flag stays on, so switching Exhaust_0 back on shows the whole variant again.
    EXPECT_TRUE(grandchild->activeSelf());  // only the direct children are switched off
    EXPECT_TRUE(Logged("📦 Mods berhasil di-unparent dan dijadikan child dari VehicleGenerator."));
    EXPECT_TRUE(Logged("🔒 Child dari Mods dinonaktifkan: Exhaust_0"));
    EXPECT_TRUE(Logged("🔒 Child dari Mods dinonaktifkan: RoofBar_2"));

    // The generator already has a Mods child from the first call. The warning therefore also shows
    // that the search stays inside the model passed in and does not pick up the folder moved
    // earlier.
    generator->HandleMods(GameObject::Create("BareModel"));
    EXPECT_TRUE(Logged("⚠️ Object 'Mods' tidak ditemukan di dalam PlayerModel."));
}

// The reset starts two levels below the given root: Cab is a direct child and keeps its values,
// while Door and everything under it gets unit scale and no rotation. Positions are kept at every
// level.
TEST_F(VehicleAssemblyTest, ResetTransformFromGrandchildLeavesTheDirectChildrenAlone) {
    auto* root = GameObject::Create("Model");
    auto* generator = root->AddComponent<VehicleGenerator>();
    auto* child = Child(root, "Cab");
    auto* grandchild = Child(child, "Door");
    auto* deeper = Child(grandchild, "Handle");
    // An inactive node must be reset too, so the walk may not skip objects that are switched off.
    deeper->SetActive(false);
    for (auto* go : {child, grandchild, deeper}) {
        go->transform()->SetLocalScale({100, 100, 100});
        go->transform()->SetLocalEulerAngles({-90, 0, 0});
        go->transform()->SetLocalPosition({1, 2, 3});
    }

    generator->ResetTransformFromGrandchild(root->transform());

    EXPECT_EQ(child->transform()->localScale(), Vector3(100, 100, 100));
    // The rotation is compared by angle with a small tolerance, since going from Euler angles to a
    // quaternion and back need not give identical bits.
    EXPECT_NEAR(Quaternion::Angle(child->transform()->localRotation(), Quaternion::Euler({-90, 0, 0})), 0.0f, 1e-3f);
    for (auto* go : {grandchild, deeper}) {
        EXPECT_EQ(go->transform()->localScale(), Vector3::one) << go->name();
        EXPECT_EQ(go->transform()->localRotation(), Quaternion::identity) << go->name();
        EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3)) << go->name();
    }
    // The count covers only the nodes that were reset, here Door and Handle, and not the skipped
    // Cab.
    EXPECT_TRUE(Logged("[VehicleGenerator] ResetTransformFromGrandchild: 2 node grandchild+ direset di bawah Model"));

    // A null root must return before anything is logged, so the log's next position has to be the
    // same after the call.
    std::size_t before = Log::Capture().Next();
    generator->ResetTransformFromGrandchild(nullptr);
    EXPECT_EQ(Log::Capture().Next(), before);
}

// Callipers are lifted out of the axle hierarchy but must keep their place in the world, so their
// local position has to be recomputed for the new parent.
TEST_F(VehicleAssemblyTest, CallipersBecomeDirectChildrenOfTheModelWhereTheyStand) {
    auto* model = GameObject::Create("Truck_2_Model");
    auto* generator = model->AddComponent<VehicleGenerator>();
    auto* hub = Child(Child(model, "Axle"), "Hub");
    hub->transform()->SetLocalPosition({1, 0.5f, 2});
    auto* fl = Child(hub, "CalliperFL");
    fl->transform()->SetLocalPosition({0.1f, 0, 0});
    // This calliper is already a direct child of the model. It stays there and is still reported
    // as moved.
    auto* rr = Child(model, "CalliperRR");

    generator->ReparentCallipers(model);

    EXPECT_EQ(fl->transform()->parent(), model->transform());
    // Hub stands at (1, 0.5, 2) and the calliper 0.1 further along x, with Axle and the model at
    // the origin, so the world position is (1.1, 0.5, 2). Keeping the local offset instead would
    // have left it at (0.1, 0, 0).
    EXPECT_TRUE(Vector3::Distance(fl->transform()->position(), {1.1f, 0.5f, 2}) < 1e-5f);
    EXPECT_EQ(rr->transform()->parent(), model->transform());
    EXPECT_TRUE(Logged("Calliper CalliperFL berhasil dipindahkan ke Truck_2_Model"));
    EXPECT_TRUE(Logged("Calliper CalliperRR berhasil dipindahkan ke Truck_2_Model"));
    EXPECT_FALSE(Logged("Calliper CalliperFR"));
}

TEST_F(VehicleAssemblyTest, OnlyBodyAndDashboardReceiveShadowsAndNothingCastsThem) {
    auto* root = GameObject::Create("Model");
    struct Case {
        const char* name;
        bool active;
        bool receives;
    };
    // The name must match exactly: "body" differs in case and "Body.001" has a suffix, so neither
    // receives shadows. Dashboard is inactive to show that renderers on hidden objects are handled
    // as well.
    const Case cases[] = {{"Body", true, true},      {"Dashboard", false, true}, {"Glass", true, false},
                          {"body", true, false},     {"Body.001", true, false}};
    std::vector<MeshRenderer*> renderers;
    for (const auto& c : cases) {
        // Each renderer sits under its own Part node, so the update has to search the whole
        // subtree and not just the direct children.
        auto* go = Child(Child(root, "Part"), c.name);
        go->SetActive(c.active);
        renderers.push_back(go->AddComponent<MeshRenderer>());
    }

    root->AddComponent<VehicleGenerator>()->UpdateShadowSettings(root);

    for (std::size_t i = 0; i < renderers.size(); ++i) {
        EXPECT_EQ(renderers[i]->shadowCastingMode, ShadowCastingMode::Off) << cases[i].name;
        EXPECT_EQ(renderers[i]->receiveShadows, cases[i].receives) << cases[i].name;
    }
}

TEST_F(VehicleAssemblyTest, ChangeLayerRecursiveReachesInactiveDescendants) {
    auto* root = GameObject::Create("Strobe");
    auto* hidden = Child(Child(root, "Lens"), "Glow");
    // The inactive node lies two levels down, so the layer change must recurse and must not filter
    // by active state.
    hidden->SetActive(false);
    VehicleGenerator::ChangeLayerRecursive(root, 14);
    EXPECT_EQ(root->layer(), 14);
    EXPECT_EQ(hidden->layer(), 14);
}

TEST_F(VehicleAssemblyTest, TheTruckIndexComesFromTheNameAfterSixCharactersOrStays) {
    struct Case {
        const char* name;
        int expected;
    };
    // The first six characters are skipped without being compared, so "TruckX9" gives 9. The rest
    // must be digits throughout: "3b", " 3", "Actros" and an empty rest all return the fallback 7,
    // as does "Truck", which is shorter than six characters.
    const Case cases[] = {{"Truck_0", 0},  {"Truck_12", 12}, {"Truck_Actros", 7}, {"Truck_", 7},
                          {"Truck", 7},    {"Truck_3b", 7},  {"Truck_ 3", 7},     {"TruckX9", 9}};
    for (const auto& c : cases) EXPECT_EQ(VehicleGenerator::ParseTruckIndex(c.name, 7), c.expected) << c.name;
}

TEST_F(VehicleAssemblyTest, SuspensionGenerateKeepsItsIndexForANonNumericNameAndTakesTheWheels) {
    VehicleSuspension* named = nullptr;
    VehicleSuspension* odd = nullptr;
    Build("Truck_5", [&](GameObject* root) {
        named = root->AddComponent<VehicleSuspension>();
        // The wheels lie under an Axles node, so `Generate` must look below the root's direct
        // children. No second rear pair is made.
        for (const char* w : {"WheelFL_Colliders", "WheelFR_Colliders", "WheelRL_Colliders", "WheelRR_Colliders"})
            Child(Child(root, "Axles"), w);
        named->Generate();
    });
    Build("Truck_Custom", [&](GameObject* root) {
        odd = root->AddComponent<VehicleSuspension>();
        // Set before `Generate`, because "Custom" is no number and the existing index must
        // survive; "Truck_5" replaces its index with 5.
        odd->VehicleID = 4;
        odd->Generate();
    });
    EXPECT_EQ(named->VehicleID, 5);
    EXPECT_EQ(named->WheelFL->name(), "WheelFL_Colliders");
    EXPECT_EQ(named->WheelRR->name(), "WheelRR_Colliders");
    EXPECT_EQ(named->WheelRL2, nullptr);  // a two-axle model has no second rear pair
    EXPECT_EQ(named->WheelRR2, nullptr);
    EXPECT_EQ(odd->VehicleID, 4);
}

// Door fields with no matching node must point at Dummy rather than stay null, so code using them
// has an object to work on.
TEST_F(VehicleAssemblyTest, MissingDoorsPointAtTheDummyAndTheSceneOutsideIsNotSeen) {
    GameObject::Create("Pintu_Mesin");  // another object in the open scene, not the template's
    VehicleDoors* doors = nullptr;
    GameObject* dummy = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    Build("Truck_1", [&](GameObject* root) {
        doors = root->AddComponent<VehicleDoors>();
        auto* model = Child(root, "Model");
        left = Child(model, "Pintu_Kiri");
        right = Child(model, "Pintu_Kanan");
        dummy = Child(model, "Dummy");
        doors->Generate();
    });
    EXPECT_EQ(doors->PintuKiri->gameObject(), left);
    EXPECT_EQ(doors->PintuKanan->gameObject(), right);
    EXPECT_EQ(doors->PintuAtas->gameObject(), dummy);
    EXPECT_EQ(doors->PintuBawah->gameObject(), dummy);
}

TEST_F(VehicleAssemblyTest, ViewGenerateTakesItsPartsAndKeepsWhatIsMissing) {
    VehicleView* view = nullptr;
    GameObject* steer = nullptr;
    GameObject* handSet = nullptr;
    Build("Truck_0", [&](GameObject* root) {
        view = root->AddComponent<VehicleView>();
        handSet = Child(root, "EyeByHand");
        // Assigned by hand before `Generate` runs, to check that a failed look-up leaves a field
        // alone instead of clearing it.
        view->driverView = handSet->transform();
        steer = Child(Child(root, "Interior"), "Steer");
        Child(root, "Spion");
        view->Generate();
    });
    EXPECT_EQ(view->steeringWheel->gameObject(), steer);
    EXPECT_EQ(view->driverView->gameObject(), handSet);  // no "DriverCam": unchanged
    EXPECT_EQ(view->Spion->name(), "Spion");
    EXPECT_FLOAT_EQ(view->degreesOfRotation, 620.0f);
}

TEST_F(VehicleAssemblyTest, TheWiperSitsOnTheFrontFaceOfTheTrucksBoxOneMetreUp) {
    VehicleWiper* withBox = nullptr;
    VehicleWiper* withoutBox = nullptr;
    Build("Truck_0", [&](GameObject* root) {
        withBox = root->AddComponent<VehicleWiper>();
        auto* box = root->AddComponent<BoxCollider>();
        // Expected z is the box centre plus half its length, 0.5 + 6 / 2 = 3.5. Height is a fixed
        // 1, neither the box centre's 1.5 nor the wiper's own 2.2, and x comes out as 0, so all
        // three starting coordinates of the wiper are replaced.
        box->SetCenter({0, 1.5f, 0.5f});
        box->SetSize({2.5f, 3.0f, 6.0f});
        auto* wiper = Child(root, "Wiper");
        wiper->transform()->SetLocalPosition({0.3f, 2.2f, 9.0f});
        Child(wiper, "wiper-kiri");
        Child(wiper, "wiper-kanan");
        Child(wiper, "wiper_Suara");
        withBox->Generate();
    });
    Build("Truck_1", [&](GameObject* root) {
        withoutBox = root->AddComponent<VehicleWiper>();
        // With no box collider there is no front face to measure, so the wiper must keep this
        // position and a log line is expected instead.
        Child(root, "Wiper")->transform()->SetLocalPosition({0, 2.2f, 3.0f});
        withoutBox->Generate();
    });
    // A fatal check, because the lines below dereference the pointer and a null would crash the
    // run rather than report a failure.
    ASSERT_TRUE(withBox->Wiper);
    Vector3 p = withBox->Wiper->transform()->localPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.5f, 1e-4f);  // centre 0.5 + half of 6
    EXPECT_EQ(withBox->WiperKiri->name(), "wiper-kiri");
    EXPECT_EQ(withBox->WiperKanan->name(), "wiper-kanan");
    EXPECT_EQ(withBox->SuaraWiper->name(), "wiper_Suara");

    ASSERT_TRUE(withoutBox->Wiper);
    EXPECT_EQ(withoutBox->Wiper->transform()->localPosition(), Vector3(0, 2.2f, 3.0f));
    EXPECT_EQ(withoutBox->WiperKiri, nullptr);
    EXPECT_TRUE(Logged("[VehicleWiper] 'Truck_1' has no box collider"));
}

}  // namespace
}  // namespace kv::test
