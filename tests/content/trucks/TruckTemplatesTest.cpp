/*
 * Builds trucks from the generated templates and checks what the game code later relies on: parts
 * found by name, components wired to those parts, a level stand on the ground, and windows that
 * sample only the glass area of the livery. The fixture's constructor registers sounds and trucks,
 * so a test can take a template straight away. Two tests walk the whole list from
 * TruckTemplates(), while the physics test loads a single truck by its resource path and lets the
 * engine run before it measures.
 */
#include "content/generated/GeneratedAssets.h"
#include "content/trucks/TruckModel.h"
#include "content/trucks/TruckPhysics.h"
#include "content/trucks/Trucks.h"
#include "game/vehicle/VehicleDoors.h"
#include "game/vehicle/VehicleSuspension.h"
#include "game/vehicle/VehicleView.h"
#include "game/vehicle/VehicleWiper.h"
#include "platform/rendering.h"
#include "tests/support/SceneFixture.h"

#include <algorithm>
#include <cctype>

namespace kv::test {
namespace {

class TruckTemplatesTest : public SceneFixture {
protected:
    // GoogleTest builds a new fixture for each test, so both registrations run again before each
    // test body.
    TruckTemplatesTest() {
        RegisterGeneratedSounds();
        RegisterTrucks();
    }
    // Passing true takes in renderers on inactive objects, so a material used only on a hidden
    // part still counts. Empty material slots are skipped, and the search stops at the first
    // match.
    static bool MaterialNamed(GameObject* truck, const std::function<bool(const std::string&)>& match) {
        for (auto* r : truck->GetComponentsInChildren<MeshRenderer>(true))
            for (const auto& m : r->sharedMaterials())
                if (m && match(m->name)) return true;
        return false;
    }
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    // The string comes in by value, so the caller's name keeps its case.
    static std::string Lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }
};

// Each name gets the suffixes _0 to _2 in the test below, CargoBody_0 for example, which makes 16
// x 3 = 48 objects to find under Mods.
const char* const kCategories[] = {"CargoBody", "Exhaust",  "FrontBumper", "FrontLightBar", "LadderLeft", "LadderRight",
                                   "Mirror",    "Mudflap",  "RearBumper",  "RoofBar",       "RoofCap",    "RoofLightBar",
                                   "SideSkirt", "Strobo1",  "Strobo2",     "Strobo3"};

TEST_F(TruckTemplatesTest, EveryTruckCarriesTheNamedPartsItsComponentsLookFor) {
    auto trucks = TruckTemplates();
    // Without this minimum, an empty list would skip the loop and leave only the tandem count to
    // fail.
    ASSERT_GE(trucks.size(), 4u);
    int tandem = 0;
    for (std::size_t i = 0; i < trucks.size(); ++i) {
        SCOPED_TRACE(trucks[i]->name);
        EXPECT_EQ(trucks[i]->name, "Truck_" + std::to_string(i)) << "the index follows the six-character prefix";
        GameObject* truck = Instantiate(*trucks[i]);
        Transform* t = truck->transform();
        EXPECT_EQ(truck->tag(), "Player");

        // The body-mod folder sits under the root, all 16 categories there, every variant hidden
        // but the three stock parts the truck's customisation shows when nothing is chosen.
        Transform* mods = t->Find("Mods");
        ASSERT_NE(mods, nullptr);
        // This loop judges the variants that exist, whatever their category; the loop after it
        // demands the ones that must exist. One catches a part wrongly shown, the other a part
        // left out.
        for (Transform* variant : mods->children()) {
            const std::string& name = variant->gameObject()->name();
            bool stock = name == "FrontBumper_0" || name == "Mirror_0" || name == "RearBumper_0";
            EXPECT_EQ(variant->gameObject()->activeSelf(), stock) << name;
        }
        for (const char* category : kCategories)
            for (int v = 0; v < 3; ++v) {
                std::string name = std::string(category) + "_" + std::to_string(v);
                Transform* variant = mods->Find(name);
                ASSERT_NE(variant, nullptr) << name;
                EXPECT_NE(variant->GetComponent<MeshRenderer>(), nullptr) << name;
            }

        // The assembly steps found their parts.
        auto* doors = truck->GetComponent<VehicleDoors>();
        ASSERT_NE(doors, nullptr);
        // The list holds addresses of the fields, so *door is the component's own reference. Six
        // doors must be set, but only the left and right ones are also checked by name below.
        for (const auto* door : {&doors->PintuKiri, &doors->PintuDouble1, &doors->PintuDouble2, &doors->PintuKanan,
                                 &doors->PintuAtas, &doors->PintuBawah})
            EXPECT_NE(*door, nullptr);
        EXPECT_EQ(doors->PintuKiri->name(), "Pintu_Kiri");
        EXPECT_EQ(doors->PintuKanan->name(), "Pintu_Kanan");
        auto* view = truck->GetComponent<VehicleView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->steeringWheel->name(), "Steer");
        EXPECT_EQ(view->driverView->name(), "DriverCam");
        ASSERT_NE(view->Spion, nullptr);
        // The mirror object starts switched off, as the next check demands, so its camera is found
        // only by a search that includes inactive objects.
        EXPECT_NE(view->Spion->GetComponentInChildren<Camera>(true), nullptr);
        EXPECT_FALSE(view->Spion->activeSelf());
        auto* wiper = truck->GetComponent<VehicleWiper>();
        ASSERT_NE(wiper, nullptr);
        EXPECT_NE(wiper->WiperKiri, nullptr);
        EXPECT_NE(wiper->WiperKanan, nullptr);
        ASSERT_NE(wiper->SuaraWiper, nullptr);
        ASSERT_NE(wiper->SuaraWiper->GetComponent<AudioSource>(), nullptr);
        EXPECT_EQ(wiper->SuaraWiper->GetComponent<AudioSource>()->clip->name(), "Wiper");
        EXPECT_NEAR(wiper->Wiper->transform()->position().y, 1.0f, 1e-3f);
        auto* suspension = truck->GetComponent<VehicleSuspension>();
        ASSERT_NE(suspension, nullptr);
        // The same index must appear in the template's name and here: Truck_2 has to carry
        // VehicleID 2.
        EXPECT_EQ(suspension->VehicleID, static_cast<int>(i));
        for (const auto* wheel : {&suspension->WheelFL, &suspension->WheelFR, &suspension->WheelRL, &suspension->WheelRR,
                                  &suspension->WheelRL2, &suspension->WheelRR2})
            EXPECT_NE(*wheel, nullptr);
        // RL2 counts as a second axle only when it sits more than 0.5 behind RL. With RL at z =
        // -2.0, an RL2 at -3.2 counts because it is below -2.5, while a twin tyre at -2.0 on the
        // same axle does not.
        if (suspension->WheelRL2->transform()->localPosition().z < suspension->WheelRL->transform()->localPosition().z - 0.5f)
            ++tandem;

        // The names the lamps, rims, callipers and plates are found by.
        for (const char* part : {"RearLamp", "ReverseLamp", "TurnSignalLeft", "TurnSignalRight", "RimsFL", "RimsFR",
                                 "RimsRL", "RimsRR", "RimsRL2", "RimsRR2", "Dashboard", "Body", "PlateFront", "PlateRear"}) {
            // The search goes through the mesh renderers because these parts may sit at any depth,
            // and an object with the right name but no mesh must not pass.
            GameObject* found = nullptr;
            for (auto* r : truck->GetComponentsInChildren<MeshRenderer>(true))
                if (r->gameObject()->name() == part) found = r->gameObject();
            EXPECT_NE(found, nullptr) << part << " with a mesh";
        }
        for (const char* calliper : {"CalliperFL", "CalliperFR", "CalliperRL", "CalliperRR"})
            EXPECT_NE(t->Find(std::string("Model/") + calliper), nullptr) << calliper << " is a direct child of the model";
        EXPECT_NE(t->Find("Online/NameTag"), nullptr);
        EXPECT_NE(t->Find("Driver/Figure/Hips/Spine/Neck/Head"), nullptr) << "the driver sits inside";
        EXPECT_TRUE(MaterialNamed(truck, [](const std::string& n) { return n == "Lamp"; }));
        // The name is lowered first, so "Body" and "body" both match; the "Lamp" check above wants
        // the exact name.
        EXPECT_TRUE(MaterialNamed(truck, [](const std::string& n) { return Lower(n).find("body") != std::string::npos; }));
        EXPECT_TRUE(MaterialNamed(truck, [](const std::string& n) { return Lower(n).find("glass") != std::string::npos; }));
        // No frame runs inside this loop, so the truck is removed at once rather than left
        // standing beside the next one.
        Object::DestroyImmediate(truck);
    }
    EXPECT_GE(tandem, 2) << "at least two trucks have a second rear axle";
}

TEST_F(TruckTemplatesTest, ATwoAxleTruckStandsLevelOnAllSixTyres) {
    auto* ground = GameObject::Create("Ground");
    ground->SetLayer(LayerMask::NameToLayer("Road"));
    auto* box = ground->AddComponent<BoxCollider>();
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. The truck starts 0.05 above
    // that and has three seconds to drop and settle.
    box->SetSize({100, 1, 100});
    box->SetCenter({0, -0.5f, 0});
    GameObject* truck = Instantiate(*Resources::Load<Template>("Vehicle/Truck_2"), {0, 0.05f, 0}, Quaternion::identity);
    engine->RunFor(3.0);
    auto* vehicle = truck->GetComponent<VehicleController>();
    // Fixing the count first keeps the loop below from passing on a truck with missing wheels.
    ASSERT_EQ(vehicle->wheels.size(), 6u);
    for (const auto& wheel : vehicle->wheels) EXPECT_TRUE(wheel->isGrounded()) << wheel->gameObject()->name();
    EXPECT_LT(Vector3::Angle(truck->transform()->up(), Vector3::up), 1.5f);
    // The distance covers height as well as drift, so a truck that sinks, or rolls away while
    // settling, fails too.
    EXPECT_LT(Vector3::Distance(truck->transform()->position(), {0, 0, 0}), 0.3f);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// A livery paints the body; the windows take only the picture's glass corner, so that a picture
// full of stripes leaves the driver a windscreen to look through.
TEST_F(TruckTemplatesTest, EveryWindowShowsOnlyTheLiverysGlassCorner) {
    for (const TemplatePtr& t : TruckTemplates()) {
        SCOPED_TRACE(t->name);
        GameObject* truck = Instantiate(*t);
        int windows = 0;
        for (auto* renderer : truck->GetComponentsInChildren<MeshRenderer>(true)) {
            auto* filter = renderer->GetComponent<MeshFilter>();
            if (!filter || !filter->sharedMesh()) continue;
            const Mesh& mesh = *filter->sharedMesh();
            const auto& materials = renderer->sharedMaterials();
            // Submesh n is drawn with material n, so the loop ends at the shorter of the two
            // lists.
            for (int sub = 0; sub < mesh.subMeshCount() && sub < static_cast<int>(materials.size()); ++sub) {
                if (!materials[static_cast<std::size_t>(sub)] ||
                    materials[static_cast<std::size_t>(sub)]->name.find("_glass") == std::string::npos)
                    continue;
                ++windows;
                // Testing the triangle corners is enough: texture coordinates are interpolated
                // between them, and a rectangle holding three points also holds the triangle they
                // span. The 1e-5 margin absorbs rounding at the edges.
                for (int index : mesh.GetTriangles(sub)) {
                    const Vector2 uv = mesh.uv()[static_cast<std::size_t>(index)];
                    const Rect& r = kLiveryGlassRegion;
                    const bool inside = uv.x >= r.xMin() - 1e-5f && uv.x <= r.xMax() + 1e-5f &&
                                        uv.y >= r.yMin() - 1e-5f && uv.y <= r.yMax() + 1e-5f;
                    ASSERT_TRUE(inside)
                        << renderer->gameObject()->name() << " samples the livery at " << uv.x << ", " << uv.y;
                }
            }
        }
        // This counts submeshes with a glass material, and it also fails a truck whose glass was
        // never matched and so never checked.
        EXPECT_GE(windows, 3) << "the windscreen and both doors' windows";
    }
}

}  // namespace
}  // namespace kv::test
