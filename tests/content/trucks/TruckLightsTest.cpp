// The decorative lights as a player meets them: the mods chosen in the garage, the offline play
// scene built from the real templates, the clock advanced by hand.
#include "game/common/PrefKeys.h"
#include "game/lights/BolaMata.h"
#include "game/lights/CamInvert.h"
#include "game/lights/LampController.h"
#include "game/lights/Mata.h"
#include "game/lights/MatrixLightController.h"
#include "game/lights/RetingKanan.h"
#include "game/lights/RetingKiri.h"
#include "game/lights/StroboDepan.h"
#include "game/lights/StroboPolisi.h"
#include "platform/rendering.h"
#include "tests/support/GameFixture.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// The choice of truck and mods travels through the preferences, so they are written before the
// scene opens. Only PlayWith sets truck_, so a test that opens the scene in another way has to
// find the truck itself.
class TruckLights : public test::GameFixture {
protected:
    /// Variant `index` of each category unlocked and chosen for `truck`, then the offline game.
    void PlayWith(int truck, std::initializer_list<std::pair<const char*, int>> mods) {
        Prefs().SetInt("VehicleID", truck);
        Prefs().SetInt(std::string("Vehicle") + std::to_string(truck), 3);
        for (auto [category, index] : mods) {
            Prefs().SetInt(PrefKeys::ModVariant(category, index, truck), 3);
            Prefs().SetInt(PrefKeys::ModSelected(category, truck), index);
        }
        OpenPlay("Offline");
        engine->RunFor(0.5);
        truck_ = GameObject::FindWithTag("Player");
        ASSERT_NE(truck_, nullptr);
    }
    // The path starts below the truck's root. A part that is not there gives null, which callers
    // check before use.
    GameObject* Part(const std::string& path) const {
        Transform* t = truck_->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    GameObject* truck_ = nullptr;
};

// A lamp counts as lit by the emission keyword of its first material; a renderer without materials
// counts as dark.
bool Lit(const Renderer& r) {
    const auto& m = r.sharedMaterials();
    return !m.empty() && m.front()->IsKeywordEnabled("_EMISSION");
}

TEST_F(TruckLights, TheRoofRunningBarStepsThroughItsFourPatternsOneLampAtATime) {
    PlayWith(0, {{"RoofLightBar", 2}});
    GameObject* bar = Part("Mods/RoofLightBar_2");
    ASSERT_TRUE(bar && bar->activeInHierarchy());
    auto* controller = bar->GetComponent<MatrixLightController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->lights.size(), 9u);

    // The lamp lit in each frame for 4.5 s, runs of the same lamp taken as one step.
    std::vector<int> steps;
    // 270 frames at 60 a second make the 4.5 s.
    for (int frame = 0; frame < 270; ++frame) {
        engine->Tick();
        int lit = 0, count = 0;
        // Lamps are numbered from 1 here, as in the cycle below; the count catches a frame with
        // two lamps lit or none.
        for (std::size_t k = 0; k < controller->lights.size(); ++k)
            if (Lit(*controller->lights[k])) lit = static_cast<int>(k) + 1, ++count;
        ASSERT_EQ(count, 1) << "one lamp at a time, frame " << frame;
        if (steps.empty() || steps.back() != lit) steps.push_back(lit);
    }
    // Four patterns of five lamps: 1 3 5 6 8, 2 4 5 7 9, 1 3 5 7 9 and 2 4 5 6 8. No lamp follows
    // itself, not even where the patterns join, so merging equal frames loses no step.
    const std::vector<int> cycle{1, 3, 5, 6, 8, 2, 4, 5, 7, 9, 1, 3, 5, 7, 9, 2, 4, 5, 6, 8};
    // Two steps more than a full round, so the passage from the last pattern back to the first is
    // seen too.
    ASSERT_GE(steps.size(), cycle.size() + 2);
    // Wherever it was when the truck appeared, it goes on round the same cycle.
    auto start = std::find(cycle.begin(), cycle.end(), steps[0]);
    std::size_t offset = 0;
    // The first lamp does not tell the place in the cycle: lamp 5 occurs four times, and 5, 7 fits
    // both index 7 and index 12. Each starting point is therefore tried against the whole record,
    // wrapping at the end; if none fits, offset stays at 20.
    for (; offset < cycle.size(); ++offset) {
        bool matches = true;
        for (std::size_t i = 0; i < steps.size() && matches; ++i) matches = cycle[(offset + i) % cycle.size()] == steps[i];
        if (matches) break;
    }
    EXPECT_NE(start, cycle.end());
    EXPECT_LT(offset, cycle.size()) << "the lamps do not follow the patterns";
}

TEST_F(TruckLights, ThePoliceStrobesOnRoofAndGrilleShareOneMaterialAlternatingRedAndBlue) {
    PlayWith(0, {{"Strobo1", 2}, {"Strobo2", 2}});
    GameObject* roof = Part("Mods/Strobo1_2");
    GameObject* grille = Part("Mods/Strobo2_2");
    ASSERT_TRUE(roof && grille && roof->activeInHierarchy() && grille->activeInHierarchy());
    auto* a = roof->GetComponent<StroboPolisi>();
    auto* b = grille->GetComponent<StroboPolisi>();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->material && a->material == b->material) << "one shared material";
    EXPECT_EQ(a->loadedTextures.size(), 8u);

    int red = 0, blue = 0, textures = 0;
    const Texture* last = nullptr;
    // Twenty samples over 2 s. Their sum of 20 rules out a third colour, and asking for 8 of each
    // instead of 10 leaves room for samples that fall close to a change.
    for (int i = 0; i < 20; ++i) {
        engine->RunFor(0.1);
        const Color c = roof->GetComponent<Renderer>()->sharedMaterials().front()->color();
        EXPECT_EQ(c, grille->GetComponent<Renderer>()->sharedMaterials().front()->color());
        red += c == StroboPolisi::kRed;
        blue += c == StroboPolisi::kBlue;
        // The first texture counts as well, because last starts as null; five therefore means at
        // least four changes.
        if (a->material->mainTexture().get() != last) ++textures, last = a->material->mainTexture().get();
    }
    EXPECT_EQ(red + blue, 20);
    EXPECT_GE(red, 8);
    EXPECT_GE(blue, 8);
    EXPECT_GE(textures, 5) << "the flipbook turns";
}

TEST_F(TruckLights, TheOtherStrobeVariantsCarryTheFrontStrobeAndTheArrowBoards) {
    PlayWith(0, {{"Strobo2", 1}, {"Strobo3", 1}});
    struct Case {
        const char* path;
        // A plain function pointer lets one table ask for different component types; the lambdas
        // capture nothing and so convert to it.
        bool (*fitted)(GameObject*);
        const char* frame;
    };
    const Case cases[] = {
        {"Mods/Strobo2_1", [](GameObject* go) { return go->GetComponent<StroboDepan>() != nullptr; }, "StroboDepan_"},
        {"Mods/Strobo3_1", [](GameObject* go) { return go->GetComponent<RetingKiri>() != nullptr; }, "Kanan_"},
    };
    engine->RunFor(0.35);
    for (const Case& c : cases) {
        GameObject* go = Part(c.path);
        ASSERT_TRUE(go && go->activeInHierarchy()) << c.path;
        EXPECT_TRUE(c.fitted(go)) << c.path;
        EXPECT_EQ(go->layer(), 14) << c.path;
        const auto& tex = go->GetComponent<Renderer>()->sharedMaterials().front()->mainTexture();
        ASSERT_TRUE(tex) << c.path;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and accepts whichever frame of the flipbook is showing.
        EXPECT_EQ(tex->name.rfind(c.frame, 0), 0u) << c.path << " shows " << tex->name;
    }
    // The other variant was chosen for this category, so this one is checked for its component
    // only and not for being active.
    GameObject* right = Part("Mods/Strobo3_2");
    ASSERT_NE(right, nullptr);
    EXPECT_NE(right->GetComponent<RetingKanan>(), nullptr);
}

TEST_F(TruckLights, TheBlueTankersEyesBlinkAndGlanceWithinTheirWhites) {
    PlayWith(1, {});
    for (const char* side : {"MataLeft", "MataRight"}) {
        GameObject* lid = Part(std::string("Model/Eyes/") + side + "/Kelopak");
        GameObject* ball = Part(std::string("Model/Eyes/") + side + "/BolaMata");
        ASSERT_TRUE(lid && ball) << side;
        auto* skin = lid->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(lid->GetComponent<Mata>() && ball->GetComponent<BolaMata>() && skin);
        EXPECT_EQ(skin->sharedMesh()->blendShapeCount(), 1);
    }
    auto* skin = Part("Model/Eyes/MataLeft/Kelopak")->GetComponent<SkinnedMeshRenderer>();
    Transform* ball = Part("Model/Eyes/MataLeft/BolaMata")->transform();
    // The extremes start outside the eyeball's range, so the first frame replaces both.
    float closedFor = 0, minX = 1, maxX = -1, heaviest = 0;
    int blinks = 0;
    bool wasClosed = false;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        engine->Tick();
        const float w = skin->GetBlendShapeWeight(0);
        const bool closed = w > 0;
        // Counted on the change from open to shut, so a blink lasting several frames counts once.
        if (closed && !wasClosed) ++blinks;
        if (closed) closedFor += Time::deltaTime();
        wasClosed = closed;
        heaviest = std::max(heaviest, w);
        minX = std::min(minX, ball->localPosition().x);
        maxX = std::max(maxX, ball->localPosition().x);
    }
    // In 20 s these gaps give between 20 / 6.25 = 3.2 and 20 / 4.1 = 4.9 blinks; the limits of 3
    // and 5 allow for where in a gap the count begins.
    EXPECT_GE(blinks, 3) << "a blink every 4.1 to 6.25 s";
    EXPECT_LE(blinks, 5);
    EXPECT_GE(heaviest, 90.0f);
    EXPECT_LT(heaviest, 100.0f);
    // 0.27 is the longest blink of 0.25 s plus a little over one frame of 1/60 s, as time is added
    // in whole frames.
    EXPECT_LE(closedFor, blinks * 0.27f) << "each blink shut for 0.1 to 0.25 s";
    EXPECT_GE(minX, -0.05f - 1e-4f);
    EXPECT_LE(maxX, 0.05f + 1e-4f);
    EXPECT_GT(maxX - minX, 0.02f) << "the eyeball glances";

    // The eyes are one model's: the others have none.
    Prefs().SetInt("VehicleID", 0);
    OpenPlay("Offline");
    engine->Tick();
    // Looked up again by tag, because truck_ still points at the truck of the scene before.
    GameObject* other = GameObject::FindWithTag("Player");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->transform()->Find("Model/Eyes"), nullptr);
}

TEST_F(TruckLights, TheMirrorCamerasDrawMirroredWithTheirCullingSwapped) {
    PlayWith(0, {});
    // Shown in the cab view with the mirrors on; shown here directly.
    ASSERT_NE(Part("Model/Spion"), nullptr);
    Part("Model/Spion")->SetActive(true);
    for (const char* name : {"Model/Spion/SpionLeft", "Model/Spion/SpionRight"}) {
        GameObject* eye = Part(name);
        ASSERT_NE(eye, nullptr) << name;
        ASSERT_NE(eye->GetComponent<CamInvert>(), nullptr) << name;
        auto* camera = eye->GetComponent<Camera>();
        engine->TickFrames(2);
        EXPECT_TRUE(camera->invertCulling) << name;
        // A negative x scale mirrors the picture and so reverses the winding of its triangles;
        // without the swapped culling the cameras would draw back faces.
        EXPECT_LT(camera->projectionMatrix().m[0], 0.0f) << name << ": x flipped";
    }
}

TEST_F(TruckLights, TheLampRowWorksTheDashboardIndicators) {
    BootAndWait();
    OpenPlay("Offline");
    engine->RunFor(0.5);
    const std::string row = "CanvasOffline/PanelKontrol/";
    auto* lamps = Get<LampController>(row + "Speedometer/LampIndicators");
    ASSERT_NE(lamps, nullptr);
    Image* left = lamps->IndRetingKiri.get();
    Image* head = lamps->IndLampu.get();
    ASSERT_TRUE(left && head && lamps->IndRetingKanan && lamps->IndLampuJauh);
    // Taken before any button is pressed, as both the blinking and the switched-off lamp are
    // compared with it.
    const Color rest = left->color();

    ASSERT_TRUE(Tap(row + "ButtonLampu"));
    engine->Tick();
    EXPECT_EQ(head->color(), lamps->activeColor);
    EXPECT_TRUE(LampController::LampuOn);

    ASSERT_TRUE(Tap(row + "ButtonSignalLeft"));
    std::string pattern;
    engine->RunFor(0.05);  // sampled in the middle of each 0.1 s
    // Sixteen samples cover 1.6 s, four whole periods: those at 0.05 and 0.15 s fall in the yellow
    // half, those at 0.25 and 0.35 s in the resting half. A third colour would show as '?' and
    // fail the comparison.
    for (int i = 0; i < 16; ++i) {
        pattern += left->color() == lamps->yellowColor ? '#' : left->color() == rest ? '.' : '?';
        engine->RunFor(0.1);
    }
    // Yellow from the press for 0.2 s, at rest for 0.2 s: a 0.4 s period.
    EXPECT_EQ(pattern, "##..##..##..##..");
    EXPECT_EQ(lamps->IndRetingKanan->color(), rest);

    // The same button switches the headlamp off again, and its indicator returns to the resting
    // colour read from the left one.
    ASSERT_TRUE(Tap(row + "ButtonLampu"));
    engine->Tick();
    EXPECT_EQ(head->color(), rest);
}

}  // namespace
}  // namespace kv
