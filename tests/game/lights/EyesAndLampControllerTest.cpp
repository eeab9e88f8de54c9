// The animated eyes, the mirror camera, and the material-swapping lamp controller with its
// dashboard indicators.
#include "tests/support/SceneFixture.h"

#include "game/lights/BolaMata.h"
#include "game/lights/CamInvert.h"
#include "game/lights/ColorImg.h"
#include "game/lights/LampController.h"
#include "game/lights/Mata.h"

namespace kv {
namespace {

class Eyes : public test::SceneFixture {};

TEST_F(Eyes, AnEyeWithoutASkinnedMeshWarnsOnceAndNeverBlinks) {
    GameObject::Create("Eye")->AddComponent<Mata>();
    // Long enough for a blink to have come due, as the next test expects one within 7 s. A warning
    // given at each try would be counted more than once.
    engine->RunFor(8.0);
    EXPECT_EQ(CountLogged("SkinnedMeshRenderer tidak ditemukan!"), 1);
}

TEST_F(Eyes, AnEyelidClosesToNinetyOddPercentForAShortBlink) {
    auto* go = GameObject::Create("Eye");
    auto mesh = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one));
    // A blend shape frame needs one offset for each vertex, hence the vector sized from the mesh.
    // Index 0 is this shape, the one read below.
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Close", std::vector<Vector3>(mesh->vertices().size(), Vector3::up)));
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    go->AddComponent<Mata>();
    double closedFor = 0, firstClose = -1;
    float deepest = 0;
    // Seven seconds at 60 frames a second. The length matters because closedFor adds up over the
    // whole loop: with at least 4 s before each blink, a second one could not come before 8 s and
    // spoil the sum.
    for (int frame = 0; frame < 60 * 7; ++frame) {
        engine->Tick();
        float w = skin->GetBlendShapeWeight(0);
        // Any weight above zero counts as closed, so the time covers the whole blink and not just
        // its deepest point.
        if (w > 0) {
            closedFor += engine->frameDelta();
            deepest = std::max(deepest, w);
            if (firstClose < 0) firstClose = Time::timeAsDouble();
        }
    }
    ASSERT_GT(firstClose, 0) << "a blink within 7 s";
    EXPECT_GE(firstClose, 4.0);
    EXPECT_GE(deepest, 90.0f);
    EXPECT_LT(deepest, 100.0f);
    // Time is added in whole frames of about 0.017 s, so the limits of 0.1 s and 0.25 s are
    // widened by roughly one frame below and two above.
    EXPECT_GE(closedFor, 0.1 - 0.02);
    EXPECT_LE(closedFor, 0.25 + 0.04);
}

TEST_F(Eyes, AnEyeballEasesAboutEightPercentAFrameTowardItsTarget) {
    auto* ball = GameObject::Create("Ball")->AddComponent<BolaMata>();
    // Lets the eyeball start first, so that the values set next are not overwritten by its own
    // starting ones.
    engine->Tick();
    ball->randomSpeed = 5.0f;
    ball->randomTarget = 0.05f;
    // Far from running out, so that no new target or speed is picked during the one frame that is
    // measured.
    ball->moveTimer = 10.0f;
    ball->transform()->SetLocalPosition({0, 0.2f, 0.1f});
    engine->Tick();
    Vector3 p = ball->transform()->localPosition();
    // The step is speed times frame time: 5 / 60 = 0.083 of the distance from 0 to 0.05, which
    // gives about 0.0042.
    EXPECT_NEAR(p.x, 0.05f * 5.0f / 60.0f, 1e-5f);  // 8.3 % of the way
    EXPECT_FLOAT_EQ(p.y, 0.2f);
    EXPECT_FLOAT_EQ(p.z, 0.1f);
    // An expired timer makes the eyeball pick for itself. Over 600 frames the speed must stay
    // between 4 and 6. A step is then at most 6 / 60 = 0.1 of the remaining way, so x cannot
    // overshoot a target within 0.05.
    ball->moveTimer = 0.0f;
    for (int i = 0; i < 600; ++i) {
        engine->Tick();
        ASSERT_LE(std::abs(ball->transform()->localPosition().x), 0.05f + 1e-6f);
        ASSERT_GE(ball->randomSpeed, 4.0f);
        ASSERT_LE(ball->randomSpeed, 6.0f);
    }
}

TEST_F(Eyes, AMirrorCameraFlipsItsImageAndItsCulling) {
    auto* go = GameObject::Create("Mirror");
    auto* cam = go->AddComponent<Camera>();
    go->AddComponent<CamInvert>();
    engine->Tick();
    // Copied before the reset below, which puts the plain projection back for comparison.
    Matrix4x4 flipped = cam->projectionMatrix();
    cam->ResetProjectionMatrix();
    // Element 0 scales x, so changing its sign mirrors the image left to right.
    EXPECT_FLOAT_EQ(flipped.m[0], -cam->projectionMatrix().m[0]);
    // Mirroring reverses the winding of the triangles. Without inverted culling the camera would
    // drop the front faces and draw the back ones.
    EXPECT_TRUE(cam->invertCulling);
    engine->Tick();  // applied afresh each frame, not flipped back
    EXPECT_FLOAT_EQ(cam->projectionMatrix().m[0], flipped.m[0]);
}

class LampControllerTest : public test::SceneFixture {
protected:
    LampControllerTest() {
        // LampuOn is static and outlives the controller, so a test that left the head lamps on
        // would change the start of the next one.
        LampController::LampuOn = false;
        auto mat = [](const char* name) { return std::make_shared<Material>(ShaderKind::Standard, name); };
        c = GameObject::Create("LampController")->AddComponent<LampController>();
        c->LampuMati = mat("Mati");
        c->LampuKuning = mat("Kuning");
        c->LampuPutih = mat("Putih");
        c->LampuMerah = mat("Merah");
        auto lamp = [&](const char* name) {
            auto* go = GameObject::Create(name);
            go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox(Vector3::one));
            auto* r = go->AddComponent<MeshRenderer>();
            // Every lamp starts with the off material, so any other name read later was put there
            // by the controller.
            r->SetSharedMaterial(c->LampuMati);
            return r;
        };
        c->LampuDepan = lamp("Depan");
        c->LampuBelakang = lamp("Belakang");
        c->LampuBelakangG = lamp("BelakangG");
        c->LampuRetingKiri = lamp("Kiri");
        c->LampuRetingKiriG = lamp("KiriG");
        c->LampuRetingKanan = lamp("Kanan");
        c->LampuRetingKananG = lamp("KananG");
        c->LampuNyalaDepan = GameObject::Create("NyalaDepan");
        c->LampuJauh = GameObject::Create("Jauh");
        c->Reting = GameObject::Create("Reting");
        // Hidden at the start, so that finding one active proves that a button switched it on.
        for (auto* g : {c->LampuNyalaDepan.get(), c->LampuJauh.get(), c->Reting.get()}) g->SetActive(false);
        auto image = [](const char* name, Color colour) {
            auto* i = GameObject::Create(name)->AddComponent<Image>();
            i->SetColor(colour);
            return i;
        };
        // The grey differs from the colours the controller sets, and it is in place before the
        // first tick. The signal test expects the indicator to come back to originalColor.
        c->IndRetingKiri = image("IndKiri", {0.3f, 0.3f, 0.3f, 1});
        c->IndRetingKanan = image("IndKanan", {0.3f, 0.3f, 0.3f, 1});
        c->IndLampu = image("IndLampu", {0.3f, 0.3f, 0.3f, 1});
        engine->Tick();
    }
    // Reads the first material slot only, by name; the names are the short ones given in the
    // constructor.
    static std::string Mat(const Ref<Renderer>& r) { return r->sharedMaterials().front()->name; }
    LampController* c;
};

TEST_F(LampControllerTest, HighBeamAndReverseReturnToWhatTheHeadLampsSay) {
    c->TombolLampuJauh();
    EXPECT_EQ(Mat(c->LampuDepan), "Putih");
    EXPECT_TRUE(c->LampuJauh->activeSelf());
    c->TombolLampuJauhMati();
    // High beam borrows the white material, and switching it off goes by LampuOn: the off material
    // here, white again further down once the head lamps are on.
    EXPECT_EQ(Mat(c->LampuDepan), "Mati") << "head lamps off: back to the off material";

    c->TombolLampuUtama();
    EXPECT_TRUE(LampController::LampuOn);
    EXPECT_EQ(c->IndLampu->color(), c->activeColor);
    c->TombolLampuJauh();
    // The front lit object is hidden while the high beam is on, even with the head lamps on. It
    // must therefore be restored afterwards, which is checked two lines on.
    EXPECT_FALSE(c->LampuNyalaDepan->activeSelf());
    c->TombolLampuJauhMati();
    EXPECT_EQ(Mat(c->LampuDepan), "Putih");
    EXPECT_TRUE(c->LampuNyalaDepan->activeSelf()) << "the front lit object comes back";

    c->TombolLampuMundur();
    // Reverse takes over only the first rear mesh, so the red tail light stays visible on the
    // second.
    EXPECT_EQ(Mat(c->LampuBelakang), "Putih");
    EXPECT_EQ(Mat(c->LampuBelakangG), "Merah") << "the second mesh stays";
    c->TombolLampuMundurMati();
    EXPECT_EQ(Mat(c->LampuBelakang), "Merah") << "red, not off, while the head lamps are on";
}

TEST_F(LampControllerTest, LeftThenRightAndHazardOff) {
    c->TombolLampuKiri();
    EXPECT_EQ(Mat(c->LampuRetingKiri), "Kuning");
    EXPECT_EQ(c->IndRetingKiri->color(), c->yellowColor);
    // Short enough that the left indicator is still in its lit phase when the right signal is
    // pressed.
    engine->RunFor(0.1);
    c->TombolLampuKanan();
    EXPECT_EQ(Mat(c->LampuRetingKiri), "Mati") << "the left meshes go off at once";
    EXPECT_EQ(Mat(c->LampuRetingKiriG), "Mati");
    EXPECT_EQ(Mat(c->LampuRetingKanan), "Kuning");
    // Meshes and indicator stop separately: the meshes are reset by the press itself, the
    // dashboard image only when its running phase is over.
    EXPECT_EQ(c->IndRetingKiri->color(), c->yellowColor) << "the left indicator finishes its phase";
    engine->RunFor(0.2);
    engine->RunFor(1.0);
    EXPECT_EQ(c->IndRetingKiri->color(), c->originalColor) << "and stops";

    c->TombolLampuHazard();
    EXPECT_TRUE(c->Reting->activeSelf());
    c->TombolLampuHazard();
    EXPECT_FALSE(c->Reting->activeSelf());
    // The right signal was never switched off by its own button, so this shows that ending the
    // hazard lights clears both sides.
    for (const auto* r : {&c->LampuRetingKiri, &c->LampuRetingKiriG, &c->LampuRetingKanan, &c->LampuRetingKananG})
        EXPECT_EQ(Mat(*r), "Mati") << "all four off, though the right signal had been on";
}

TEST_F(LampControllerTest, TheHeadLampsRecolourEverySwitchableImage) {
    auto* img = GameObject::Create("Icon");
    img->AddComponent<Image>();
    auto* colours = img->AddComponent<ColorImg>();
    // The index follows the head lamps: entry 1 is used when they are on and entry 0 when they are
    // off. The controller is given no reference to this image.
    colours->colors = {{0.2f, 0.2f, 0.2f, 1}, {1, 0.8f, 0, 1}};
    c->TombolLampuUtama();
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(img->GetComponent<Image>()->color(), (Color{1, 0.8f, 0, 1}));
    c->TombolLampuUtama();
    EXPECT_EQ(img->GetComponent<Image>()->color(), (Color{0.2f, 0.2f, 0.2f, 1}));
    colours->SetColor(5);  // outside the list: unchanged
    EXPECT_EQ(img->GetComponent<Image>()->color(), (Color{0.2f, 0.2f, 0.2f, 1}));
}

}  // namespace
}  // namespace kv
