/*
 * Checks which clip is heard, on which source, when scenes and sound managers come and go. The
 * first fixture registers two small scenes with differently named clips and the second boots the
 * real game; in both an AudioRecorder notes each play so that tests can count by clip name and
 * kind. SoundManager::current is shared static state: enabling a manager replaces it, and the
 * static play calls go through it. The last test needs no engine and looks at the synthesised
 * samples themselves.
 */
#include "tests/support/GameFixture.h"

#include "content/audio/UiSounds.h"
#include "engine/audio/AudioRecorder.h"
#include "game/settings/SoundManager.h"
#include "platform/audio.h"

namespace kv {
namespace {

// One channel at 8000 samples a second, so 0.05 s makes 400 samples. The level is constant because
// the tests tell clips apart by name and never by content.
AudioClipPtr Tone(std::string name, float seconds) {
    return AudioClip::Create(std::move(name), std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.1f), 1,
                             8000);
}

/// A scene whose SoundManager has its own click, so the two scenes can be told apart by ear.
void RegisterSoundScene(const std::string& scene, const std::string& click) {
    SceneManager::Register(scene, [scene, click](Scene&) {
        auto* go = GameObject::Create("SoundManager");
        auto* source = go->AddComponent<AudioSource>();
        // Nothing may start by itself, or the Play count after playMusic would not prove that the
        // call did it.
        source->playOnAwake = false;
        auto* manager = go->AddComponent<SoundManager>();
        manager->clickClip = Tone(click, 0.05f);
        manager->musicClip = Tone(scene + "Music", 2.0f);
    });
}

class SoundManagerTest : public test::SceneFixture {
protected:
    SoundManagerTest() {
        RegisterSoundScene("First", "ClickFirst");
        RegisterSoundScene("Second", "ClickSecond");
    }
    // Members are built before the constructor's body runs, so the recorder is attached before any
    // scene is registered or loaded.
    AudioRecorder recorder{*engine};
};

TEST_F(SoundManagerTest, ClickBeforeAnySoundManagerIsSilent) {
    // With no scene loaded there is no current manager; both static calls must then do nothing.
    SoundManager::playClick();
    SoundManager::playMusic();
    EXPECT_TRUE(recorder.played.empty());
}

TEST_F(SoundManagerTest, EnablingTakesTheSourceAndSetsTheMusicWithoutPlayingIt) {
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    SoundManager* manager = SoundManager::current.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->audioSource, nullptr);
    EXPECT_EQ(manager->audioSource->clip, manager->musicClip);
    // Holding the clip is not playing it: the music waits for an explicit playMusic.
    EXPECT_FALSE(manager->audioSource->isPlaying());

    SoundManager::playMusic();
    EXPECT_EQ(recorder.Count("FirstMusic", "Play"), 1);
}

TEST_F(SoundManagerTest, QuickClicksLayerOverEachOtherAndTheMusic) {
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    SoundManager::playMusic();
    // Lets the music advance for a few frames, so that a restart by a click would show as time()
    // back at zero.
    engine->TickFrames(3);
    SoundManager::playClick();
    engine->Tick();
    SoundManager::playClick();
    AudioSource* source = SoundManager::current->audioSource;
    EXPECT_EQ(source->oneShotCount(), 2) << "the second click does not cut the first";
    EXPECT_EQ(source->clip->name(), "FirstMusic");
    EXPECT_GT(source->time(), 0.0f) << "the music goes on from where it was";
    EXPECT_EQ(recorder.Count("ClickFirst", "PlayOneShot"), 2);
    // An empty clip name is used here to look for stops of any clip: a click that reused the
    // source's main clip would have to stop the music.
    EXPECT_EQ(recorder.Count("", "Stop"), 0);
    for (const auto& p : recorder.played)
        if (p.kind == "PlayOneShot") {
            EXPECT_FLOAT_EQ(p.volume, 1.0f);
        }
}

TEST_F(SoundManagerTest, AfterASceneChangeTheClickIsTheNewScenes) {
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    ASSERT_TRUE(engine->LoadSceneNow("Second"));
    SoundManager::playClick();
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_EQ(recorder.played[0].clip, "ClickSecond");
    // Current must belong to the scene now active, not to the one that was replaced.
    EXPECT_EQ(SoundManager::current->gameObject()->scene(), &SceneManager::GetActiveScene());
}

TEST_F(SoundManagerTest, DisablingKeepsCurrentAndTheLastEnabledWins) {
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    SoundManager* first = SoundManager::current.get();
    auto* other = GameObject::Create("OtherSound");
    other->AddComponent<AudioSource>()->playOnAwake = false;
    auto* second = other->AddComponent<SoundManager>();
    second->clickClip = Tone("ClickOther", 0.05f);
    // The tick gives the new manager its turn to be enabled; being the later one, it takes over
    // current from the first.
    engine->Tick();
    EXPECT_EQ(SoundManager::current.get(), second);

    second->SetEnabled(false);
    EXPECT_EQ(SoundManager::current.get(), second) << "disabling does not clear current";
    // An instance's click is its own clip, heard on current's source.
    first->clickSound();
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_EQ(recorder.played[0].clip, "ClickFirst");
    EXPECT_EQ(recorder.played[0].source, "OtherSound");
}

class InterfaceSounds : public test::GameFixture {
protected:
    // Attached before the test body boots the game, so the menu's first sounds are recorded too.
    AudioRecorder recorder{*engine};
};

TEST_F(InterfaceSounds, TheMenuPlaysItsMusicAndEveryMenuButtonClicks) {
    BootAndWait();
    auto* source = Get<AudioSource>("SoundManager");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip->name(), "MenuMusic");
    EXPECT_TRUE(source->loop);

    for (const char* button : {"HomePanel/ButtonNext", "HomePanel/ButtonSetting", "SettingPanel/ButtonFPSUp"})
        ASSERT_TRUE(Tap(std::string("CanvasMenu/") + button)) << button;
    // Three taps on buttons from two panels give exactly three one-shots, so no button is silent
    // and none clicks twice.
    EXPECT_EQ(recorder.Count("Click", "PlayOneShot"), 3);
    EXPECT_TRUE(source->isPlaying()) << "the clicks do not interrupt the music";
}

TEST_F(InterfaceSounds, ThePlaySceneHasItsOwnQuietSoundManager) {
    Boot();
    OpenPlay("Offline");
    ASSERT_NE(SoundManager::current, nullptr);
    EXPECT_EQ(SoundManager::current->gameObject()->scene(), &SceneManager::GetActiveScene());
    EXPECT_FALSE(SoundManager::current->audioSource->isPlaying()) << "no menu music while driving";
    SoundManager::playClick();
    EXPECT_EQ(recorder.Count("Click", "PlayOneShot"), 1);
}

TEST(UiSounds, SynthesisedClipsAreDeterministicAndShort) {
    AudioClipPtr a = SynthesiseClick(), b = SynthesiseClick();
    ASSERT_TRUE(a && b);
    // Compares sample by sample. The four-iterator form of std::equal also fails on different
    // lengths, where the three-iterator form could read past the shorter clip.
    EXPECT_TRUE(std::equal(a->data().begin(), a->data().end(), b->data().begin(), b->data().end()));
    EXPECT_LT(a->length(), 0.1f);
    AudioClipPtr music = SynthesiseMenuMusic();
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), 4.0f, 0.01f);
    // Loops without a seam: both ends are near silence.
    EXPECT_LT(std::abs(music->data().front()), 0.01f);
    EXPECT_LT(std::abs(music->data().back()), 0.01f);
    // Samples beyond 1 in size would clip on output. ASSERT stops at the first bad one instead of
    // reporting thousands.
    for (float s : music->data()) ASSERT_LE(std::abs(s), 1.0f);
}

}  // namespace
}  // namespace kv
