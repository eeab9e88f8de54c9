// The flipbook lamps, the running-light bar and the strobes' authoring step.
#include "tests/support/GameFixture.h"

#include "game/lights/MatrixLightController.h"
#include "game/lights/StroboAtas.h"
#include "game/lights/StroboBelakang.h"
#include "game/lights/StroboPolisi.h"
#include "game/lights/StroboRotator.h"
#include "game/lights/VehicleStrobo.h"

namespace kv {
namespace {

// Strobe components run on hand-made box lamps and are judged by what reaches their materials: the
// texture's name, the colour or the _EMISSION keyword. Tests move the engine's clock first and
// read the lamp after, so expected frames and steps follow from the time. Texture names end in
// their frame number, which ties a picture to Flipbook::FrameAt. The last two tests cover fitting
// strobes by name and the play scene's strobe button.
class Strobes : public test::GameFixture {
protected:
    // With no material given, each lamp gets a new one; passing one in lets two lamps share it,
    // which is how a copied material is told from a shared one.
    static GameObject* LampMesh(std::string name, std::shared_ptr<Material> material = nullptr) {
        auto* go = GameObject::Create(std::move(name));
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox(Vector3::one));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(
            material ? material : std::make_shared<Material>(ShaderKind::Standard, "Strobo"));
        return go;
    }
    static std::string Shown(const Flipbook& f) {
        return f.material && f.material->mainTexture() ? f.material->mainTexture()->name : "";
    }
};

TEST_F(Strobes, AFlipbookShowsFrameFloorOfTimeTimesRateModuloItsFrames) {
    struct Case {
        double t;
        float rate;
        int frames, expected;
    };
    // 0.049 × 20 = 0.98 is still frame 0, 0.40 × 20 = 8 wraps to 0 over 8 frames, and 1.25 × 10 =
    // 12.5 floors to 12, which is 2 modulo 10.
    const Case cases[] = {
        {0.00, 20, 8, 0}, {0.05, 20, 8, 1}, {0.049, 20, 8, 0}, {0.35, 20, 8, 7}, {0.40, 20, 8, 0},
        {1.25, 10, 10, 2}, {0.0, 20, 0, 0},  // no frames: frame 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flipbook::FrameAt(c.t, c.rate, c.frames), c.expected) << "t " << c.t << " rate " << c.rate;
}

TEST_F(Strobes, TheRoofStrobeAnimatesItsOwnMaterialInARandomColour) {
    auto shared = std::make_shared<Material>(ShaderKind::Standard, "Strobo");
    auto* a = LampMesh("A", shared)->AddComponent<StroboAtas>();
    auto* b = LampMesh("B", shared)->AddComponent<StroboAtas>();
    engine->Tick();
    ASSERT_EQ(a->loadedTextures.size(), 8u);
    ASSERT_NE(a->material, shared) << "its own copy";
    EXPECT_EQ(shared->mainTexture(), nullptr);
    for (int i = 0; i < 30; ++i) {
        engine->Tick();
        // The frame follows the engine's clock: at 20 frames a second the 8 pictures repeat every
        // 0.4 s.
        int expected = Flipbook::FrameAt(Time::timeAsDouble(), 20, 8);
        ASSERT_EQ(Shown(*a), "StroboAtas_" + std::to_string(expected));
        ASSERT_EQ(Shown(*a), Shown(*b)) << "same folder and rate: the same frame";
    }
    Color before = a->material->color();
    engine->RunFor(0.25);
    EXPECT_NE(a->material->color(), before) << "a new colour every 0.2 s";
    a->gameObject()->SetActive(false);
    // No tick follows the switch-off, so the return to frame 0 must happen in the deactivation
    // itself.
    EXPECT_EQ(Shown(*a), "StroboAtas_0") << "frame 0 while hidden";
}

TEST_F(Strobes, PoliceStrobesSharingAMaterialShowOneColourRedFirstThenBlue) {
    auto shared = std::make_shared<Material>(ShaderKind::Standard, "Polisi");
    auto* a = LampMesh("A", shared)->AddComponent<StroboPolisi>();
    auto* b = LampMesh("B", shared)->AddComponent<StroboPolisi>();
    engine->Tick();
    // Unlike the roof strobe, this one writes to the material it was given, so a colour set by
    // either shows on both.
    EXPECT_EQ(a->material, shared);
    EXPECT_EQ(b->material, shared);
    EXPECT_EQ(shared->color(), StroboPolisi::kRed);  // both start red
    std::vector<Color> seen;
    for (int i = 0; i < 4; ++i) {
        engine->RunFor(0.2);
        seen.push_back(shared->color());
    }
    // Each strobe flips the shared colour in turn, so the two together stay in step.
    for (const Color& c : seen) EXPECT_TRUE(c == StroboPolisi::kRed || c == StroboPolisi::kBlue);
    EXPECT_EQ(Shown(*a), Shown(*b));
}

TEST_F(Strobes, WithoutARendererAStrobeAnimatesNothing) {
    auto* bare = GameObject::Create("NoMesh")->AddComponent<StroboAtas>();
    engine->RunFor(0.5);
    EXPECT_EQ(bare->material, nullptr);
    auto* rotator = LampMesh("Rotator")->AddComponent<StroboRotator>();
    engine->Tick();
    EXPECT_EQ(rotator->loadedTextures.size(), 6u);
    EXPECT_EQ(CountLogged("Tidak ada texture"), 0);
}

TEST_F(Strobes, TheRunningLightBarStepsThroughItsFourPatterns) {
    auto* bar = GameObject::Create("Bar");
    auto* matrix = bar->AddComponent<MatrixLightController>();
    for (int i = 0; i < 9; ++i) matrix->lights.emplace_back(LampMesh("L" + std::to_string(i + 1))->GetComponent<Renderer>());
    // The bar was already active while its lamp list was empty; switching it off and on starts the
    // sequence with all nine lamps in place.
    bar->SetActive(false);
    bar->SetActive(true);
    // Lamp numbers are returned from 1, as the patterns count them. Each lamp has its own
    // material, so one lamp's keyword cannot light another.
    auto litLamps = [&] {
        std::vector<int> lit;
        for (int i = 0; i < 9; ++i) {
            const auto& m = matrix->lights[static_cast<std::size_t>(i)]->sharedMaterials().front();
            if (m->IsKeywordEnabled("_EMISSION")) lit.push_back(i + 1);
        }
        return lit;
    };
    // Four patterns of five steps each: 1 3 5 6 8, 2 4 5 7 9, 1 3 5 7 9 and 2 4 5 6 8. The last
    // entry checks the wrap to the first.
    const int expected[] = {1, 3, 5, 6, 8, 2, 4, 5, 7, 9, 1, 3, 5, 7, 9, 2, 4, 5, 6, 8, 1};
    double start = Time::timeAsDouble();
    for (std::size_t step = 0; step < std::size(expected); ++step) {
        // Samples fall in the middle of each 0.1 s step, and the wait is worked out from the start
        // time so that frame rounding does not add up: step 3 is read at start + 0.35 s.
        engine->RunFor(start + 0.1 * static_cast<double>(step) + 0.05 - Time::timeAsDouble());
        EXPECT_EQ(litLamps(), std::vector<int>{expected[step]}) << "step " << step;
    }
}

TEST_F(Strobes, ABarOfSixLampsStaysDarkOnTheStepsForSevenToNine) {
    auto* bar = GameObject::Create("Bar");
    bar->SetActive(false);
    auto* matrix = bar->AddComponent<MatrixLightController>();
    for (int i = 0; i < 6; ++i) matrix->lights.emplace_back(LampMesh("L" + std::to_string(i + 1))->GetComponent<Renderer>());
    matrix->currentPatternIndex = 1;  // 2, 4, 5, 7, 9
    bar->SetActive(true);
    engine->RunFor(0.35);  // the fourth step: lamp 7
    // Lamps 2, 4 and 5 had their turns before this, so a step without a lamp must still put out
    // the previous one.
    for (const auto& r : matrix->lights) EXPECT_FALSE(r->sharedMaterials().front()->IsKeywordEnabled("_EMISSION"));
    matrix->TurnOnEmission(-1);
    matrix->TurnOnEmission(6);  // outside the list: nothing
    matrix->patterns = {{}, {}};
    bar->SetActive(false);
    bar->SetActive(true);  // nothing to step through ends at once
    engine->Tick();
}

TEST_F(Strobes, GenerateFitsTheNamedStrobesOnceAndKeepsAFittedOnesLayer) {
    for (const char* name : {"Strobo1_0", "Strobo2_0", "Strobo3_0", "StroboAtas1_0", "StroboAtas2_0", "StroboAtas3_0",
                             "StroboBelakang_0", "StroboRotator"})
        LampMesh(name);
    auto* fitted = GameObject::Find("Strobo2_0");
    fitted->AddComponent<StroboAtas>();
    fitted->SetLayer(3);
    // The lamps are not children of the truck, so Generate has to find them by name across the
    // scene.
    auto* strobo = GameObject::Create("Truck")->AddComponent<VehicleStrobo>();
    strobo->Generate();
    strobo->Generate();
    for (const char* name : {"Strobo1_0", "Strobo3_0", "StroboAtas1_0", "StroboAtas2_0", "StroboAtas3_0"}) {
        auto* go = GameObject::Find(name);
        EXPECT_EQ(go->GetComponents<StroboAtas>().size(), 1u) << name;
        EXPECT_EQ(go->layer(), 14) << name;
    }
    EXPECT_EQ(fitted->GetComponents<StroboAtas>().size(), 1u);
    EXPECT_EQ(fitted->layer(), 3);
    EXPECT_EQ(GameObject::Find("StroboBelakang_0")->GetComponents<StroboBelakang>().size(), 1u);
    EXPECT_EQ(GameObject::Find("StroboRotator")->GetComponents<StroboRotator>().size(), 1u);
    EXPECT_EQ(strobo->StroboRotator.get(), GameObject::Find("StroboRotator"));
}

TEST_F(Strobes, TheTrucksRoofGrilleAndRearStrobesFlashWhenShown) {
    OpenPlay("Offline");
    engine->TickFrames(2);
    auto* strobo = FindObjectOfType<VehicleStrobo>();
    ASSERT_NE(strobo, nullptr);
    ASSERT_TRUE(strobo->Strobo1_0 && strobo->Strobo2_0 && strobo->Strobo3_0);
    EXPECT_FALSE(strobo->Strobo1_0->activeSelf()) << "mod variants start hidden";
    EXPECT_TRUE(Tap("CanvasOffline/PanelKontrol/ButtonStrobo"));
    // The strobe was inactive until the tap; these frames let it start and put up a picture before
    // it is read.
    engine->TickFrames(3);
    auto* roof = strobo->Strobo1_0->GetComponent<StroboAtas>();
    ASSERT_NE(roof, nullptr);
    EXPECT_NE(Shown(*roof), "");
    EXPECT_EQ(roof->material->shader, ShaderKind::Unlit) << "bright by day and by night";
    EXPECT_TRUE(Tap("CanvasOffline/PanelKontrol/ButtonStrobo"));
    EXPECT_FALSE(strobo->Strobo1_0->activeSelf());
}

}  // namespace
}  // namespace kv
