/*
 * Checks that a truck's engine loop follows the camera rig: the driver's view gets the interior
 * clip, the outside views the exterior one, and a playing source keeps playing through the swap.
 * The first group builds a bare rig and sound object with simple tones, the second repeats the
 * swap on the real truck templates, and the last examines the generated loops themselves. A mode
 * set on the rig reaches the sound in the next frame, so each switch is followed by a tick before
 * anything is read.
 */
#include "content/audio/EngineClips.h"
#include "content/trucks/Trucks.h"
#include "game/vehicle/EngineSound.h"
#include "tests/support/GameFixture.h"

#include <algorithm>
#include <cmath>

namespace kv::test {
namespace {

using Mode = CameraController::Mode;

// 48000 samples on one channel at 48000 a second make a one-second loop, long enough for the
// half-second run below not to wrap round.
AudioClipPtr Tone(const char* name) { return AudioClip::Create(name, std::vector<float>(48000, 0.1f), 1, 48000); }

class EngineSoundTest : public SceneFixture {
protected:
    /// A truck's sound object playing the outside loop, as the templates build it.
    void BuildTruck() {
        auto* audio = GameObject::Create("Audio");
        source = audio->AddComponent<AudioSource>();
        source->clip = exterior;
        source->loop = true;
        source->Play();
        engineSound = audio->AddComponent<EngineSound>();
        engineSound->audioClipInt = interior;
        engineSound->audioClipExt = exterior;
    }
    // The sound finds its rig through the object's name, so Camera must stay as it is. Tests with
    // a rig build it before the truck.
    void BuildRig() { rig = GameObject::Create("Camera")->AddComponent<CameraController>(); }

    AudioClipPtr interior = Tone("Interior");
    AudioClipPtr exterior = Tone("Exterior");
    CameraController* rig = nullptr;
    AudioSource* source = nullptr;
    EngineSound* engineSound = nullptr;
};

TEST_F(EngineSoundTest, TheClipFollowsTheRigsModeAndLookAtAndFreeKeepThePreviousOne) {
    BuildRig();
    BuildTruck();
    struct Case {
        Mode mode;
        const char* clip;
        int currentCamera;
    };
    // The order matters, as LookAt and Free have no clip or number of their own. Free comes once
    // after Orbit, staying at Exterior and 2, and once after Driver, staying at Interior and 3,
    // which a fixed choice could not pass.
    const Case cases[] = {{Mode::Follow, "Exterior", 1}, {Mode::Driver, "Interior", 3}, {Mode::LookAt, "Interior", 3},
                          {Mode::Orbit, "Exterior", 2},  {Mode::Free, "Exterior", 2},   {Mode::Driver, "Interior", 3},
                          {Mode::Free, "Interior", 3},   {Mode::Cinematic, "Exterior", 4}};
    for (const auto& c : cases) {
        rig->SetMode(c.mode);
        engine->Tick();  // the swap comes after the frame's movement, within the same frame
        ASSERT_TRUE(source->clip);
        EXPECT_EQ(source->clip->name(), c.clip) << CameraController::ModeName(c.mode);
        EXPECT_EQ(engineSound->currentCamera, c.currentCamera) << CameraController::ModeName(c.mode);
        EXPECT_TRUE(source->isPlaying()) << CameraController::ModeName(c.mode);
    }
}

TEST_F(EngineSoundTest, TheLoopIsSwappedOncePerModeSwitchAndThenRunsOn) {
    BuildRig();
    BuildTruck();
    rig->SetMode(Mode::Driver);
    engine->Tick();
    // Restarting the clip each frame would hold the time near zero; running on for 0.5 s must add
    // more than 0.4.
    float swappedAt = source->time();
    engine->RunFor(0.5);
    EXPECT_EQ(source->clip, interior);
    EXPECT_GT(source->time(), swappedAt + 0.4f);  // not restarted every frame
}

TEST_F(EngineSoundTest, WithoutARigTheEngineKeepsItsClipAndNothingBreaks) {
    BuildTruck();
    GameObject::Create("Camera");  // an object of that name, but no rig on it
    engine->RunFor(0.2);
    EXPECT_FALSE(engineSound->cameraController);
    EXPECT_EQ(engineSound->currentCamera, 0);
    EXPECT_EQ(source->clip, exterior);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(EngineSoundTest, ARigDestroyedDuringPlayLeavesTheLastClip) {
    BuildRig();
    BuildTruck();
    rig->SetMode(Mode::Driver);
    engine->Tick();
    // The sound has held on to this rig, so the frames that follow must notice it is gone and
    // leave both the clip and the camera number as they were.
    Object::Destroy(rig->gameObject());
    engine->RunFor(0.2);
    EXPECT_EQ(source->clip, interior);
    EXPECT_EQ(engineSound->currentCamera, 3);
}

TEST_F(EngineSoundTest, ASilentSourceIsNotStartedBySwapping) {
    BuildRig();
    BuildTruck();
    engine->Tick();
    // Stopped before the switch, the source still gets the new clip, but a swap must resume
    // playing just for a source that was playing.
    source->Stop();
    rig->SetMode(Mode::Driver);
    engine->Tick();
    EXPECT_EQ(source->clip, interior);
    EXPECT_FALSE(source->isPlaying());
}

class TruckEngineSoundTest : public GameFixture {};

TEST_F(TruckEngineSoundTest, EveryTruckTemplatePlaysAnInsideAndAnOutsideLoopThatFollowTheRig) {
    auto* rig = GameObject::Create("Camera")->AddComponent<CameraController>();
    for (const auto& truckTemplate : TruckTemplates()) {
        auto* truck = Instantiate(*truckTemplate);
        auto* sound = truck->transform()->Find("Audio")->gameObject()->GetComponent<EngineSound>();
        ASSERT_NE(sound, nullptr) << truck->name();
        auto* audio = sound->GetComponent<AudioSource>();
        ASSERT_TRUE(sound->audioClipInt && sound->audioClipExt) << truck->name();
        // With one clip for both, the checks below would pass without any swap.
        EXPECT_NE(sound->audioClipInt->name(), sound->audioClipExt->name());
        EXPECT_GT(sound->audioClipExt->length(), 0.5f);
        rig->SetMode(Mode::Follow);
        engine->Tick();
        EXPECT_EQ(audio->clip, sound->audioClipExt);
        EXPECT_TRUE(audio->isPlaying()) << truck->name();
        rig->SetMode(Mode::Driver);
        engine->Tick();
        EXPECT_EQ(audio->clip, sound->audioClipInt);
        EXPECT_TRUE(audio->isPlaying()) << truck->name();
        Object::DestroyImmediate(truck);
    }
}

TEST(EngineClips, TheMadeLoopsAreTheSameEveryRunJoinWithoutAClickAndTheCabIsQuieter) {
    for (auto make : {&EngineLoopExterior, &EngineLoopInterior}) {
        AudioClipPtr a = make(), b = make();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a.get(), b.get()) << "made once, shared by every truck";
        ASSERT_EQ(a->data().size(), b->data().size());
        EXPECT_TRUE(std::equal(a->data().begin(), a->data().end(), b->data().begin())) << a->name();
        auto d = a->data();
        float largestStep = 0.0f;
        // A loop goes from the last sample straight to the first, so that jump may be no bigger
        // than the steps inside: with a largest step of 0.02, up to 0.0202 passes.
        for (std::size_t i = 1; i < d.size(); ++i) largestStep = std::max(largestStep, std::fabs(d[i] - d[i - 1]));
        EXPECT_LE(std::fabs(d.front() - d.back()), largestStep * 1.01f) << a->name() << ": the seam is no bigger than any step";
    }
    auto peak = [](const AudioClipPtr& c) {
        float p = 0.0f;
        for (float x : c->data()) p = std::max(p, std::fabs(x));
        return p;
    };
    EXPECT_LT(peak(EngineLoopInterior()), peak(EngineLoopExterior()));
    // 1.0 is full scale; samples beyond it would clip.
    EXPECT_LE(peak(EngineLoopExterior()), 1.0f);
}

}  // namespace
}  // namespace kv::test
