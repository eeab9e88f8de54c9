#include "tests/support/GameFixture.h"

#include "game/settings/AudioSettingsMenu.h"
#include "platform/audio.h"
#include "platform/rendering.h"

#include <cmath>

namespace kv {
namespace {

class AudioSettings : public test::GameFixture {
protected:
    AudioSettingsMenu* screen() { return Get<AudioSettingsMenu>("CanvasMenu"); }
    std::string Shown(const char* text) { return Get<Text>("CanvasMenu/SoundPanel/" + std::string(text))->text(); }
    Slider* SliderAt(const char* name) { return Get<Slider>("CanvasMenu/SoundPanel/" + std::string(name)); }
    static float Db(std::string_view parameter) {
        float db = 999.0f;
        EXPECT_TRUE(AudioMixer::Find("MasterMixer")->GetFloat(parameter, db)) << parameter;
        return db;
    }
    void StoreAudio(int muted, float main, float fx, float music) {
        Prefs().SetInt("muted", muted);
        Prefs().SetFloat("mainVolume", main);
        Prefs().SetFloat("fxVolume", fx);
        Prefs().SetFloat("musicVolume", music);
    }
};

TEST_F(AudioSettings, FreshStoreStartsAtFullVolume) {
    Boot();
    engine->Tick();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->initiated);
    for (const char* p : {"mainVolume", "fxVolume", "musicVolume"}) EXPECT_FLOAT_EQ(Db(p), 0.0f) << p;
    for (const char* s : {"MainVolumeSlider", "FXsVolumeSlider", "MusicVolumeSlider"})
        EXPECT_FLOAT_EQ(SliderAt(s)->value(), 1.0f) << s;
    EXPECT_EQ(Shown("MainVolumeText"), "100%");
    EXPECT_FALSE(Get<Toggle>("CanvasMenu/SoundPanel/MuteToggle")->isOn());
}

TEST_F(AudioSettings, StoredVolumesReachTheMixerInDecibelsAndMuteSilencesOnlyMain) {
    StoreAudio(1, 0.5f, 0.25f, 0.1f);
    Boot();
    engine->Tick();
    EXPECT_TRUE(screen()->isMuted);
    EXPECT_FLOAT_EQ(Db("mainVolume"), -80.0f);
    EXPECT_NEAR(Db("fxVolume"), 20.0f * std::log10(0.25f), 1e-4);
    EXPECT_NEAR(Db("musicVolume"), -20.0f, 1e-4);
    EXPECT_FLOAT_EQ(SliderAt("MainVolumeSlider")->value(), 0.5f);
    EXPECT_EQ(Shown("MainVolumeText"), "50%");
    EXPECT_EQ(Shown("FXsVolumeText"), "25%");
    EXPECT_EQ(Shown("MusicVolumeText"), "10%");
    EXPECT_TRUE(Get<Toggle>("CanvasMenu/SoundPanel/MuteToggle")->isOn());
    EXPECT_TRUE(screen()->isMuted) << "the toggle's own change event is ignored while applying";
}

TEST_F(AudioSettings, UnmutingRestoresTheSliderValueSetWhileMuted) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/MuteToggle"));
    EXPECT_TRUE(screen()->isMuted);
    EXPECT_FLOAT_EQ(Db("mainVolume"), -80.0f);

    SliderAt("MainVolumeSlider")->SetValue(0.5f);
    EXPECT_FLOAT_EQ(Db("mainVolume"), -80.0f) << "muted stays silent";
    EXPECT_EQ(Shown("MainVolumeText"), "50%");
    SliderAt("FXsVolumeSlider")->SetValue(0.1f);
    EXPECT_NEAR(Db("fxVolume"), -20.0f, 1e-4) << "mute does not touch the effects";

    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/MuteToggle"));
    EXPECT_FALSE(screen()->isMuted);
    EXPECT_NEAR(Db("mainVolume"), 20.0f * std::log10(0.5f), 1e-4);
}

TEST_F(AudioSettings, SavingStoresMuteAndTheThreeVolumes) {
    BootAndWait();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    SliderAt("MusicVolumeSlider")->SetValue(0.3f);
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/MuteToggle"));
    EXPECT_FALSE(Prefs().HasKey("muted"));
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/Header/ButtonSave"));
    EXPECT_EQ(Prefs().GetInt("muted"), 1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("mainVolume"), 1.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("fxVolume"), 1.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("musicVolume"), 0.3f);
}

TEST_F(AudioSettings, AfterTheResetEffectsAndMusicStayStoredButAreIgnored) {
    StoreAudio(0, 0.5f, 0.25f, 0.1f);
    BootAndWait();
    EXPECT_NEAR(Db("musicVolume"), -20.0f, 1e-4);
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSound"));
    ASSERT_TRUE(Tap("CanvasMenu/SoundPanel/DebugPanel/ButtonClearSave"));
    EXPECT_FALSE(Prefs().HasKey("muted"));
    EXPECT_FALSE(Prefs().HasKey("mainVolume"));
    EXPECT_TRUE(Prefs().HasKey("fxVolume"));
    EXPECT_TRUE(Prefs().HasKey("musicVolume"));

    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    engine->Tick();
    EXPECT_FLOAT_EQ(Db("fxVolume"), 0.0f);
    EXPECT_FLOAT_EQ(Db("musicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(SliderAt("MusicVolumeSlider")->value(), 1.0f);
}

TEST_F(AudioSettings, VolumeTextsRoundHalvesAwayFromZero) {
    struct Case {
        float volume;
        const char* text;
    };
    for (Case c : {Case{1.0f, "100%"}, Case{0.5f, "50%"}, Case{0.125f, "13%"}, Case{0.0001f, "0%"}})
        EXPECT_EQ(AudioSettingsMenu::Percent(c.volume), c.text) << c.volume;
    EXPECT_FLOAT_EQ(AudioSettingsMenu::ToDecibels(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(AudioSettingsMenu::ToDecibels(0.0f), -80.0f) << "no volume has no finite level";
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class PlaySettings : public test::GameFixture {};

TEST_F(PlaySettings, ThePlaySceneOpensBothScreensAndTheyReadTheStoreWhenFirstOpened) {
    Prefs().SetInt("muted", 1);
    Prefs().SetFloat("mainVolume", 0.5f);
    OpenPlay("Offline");
    float db = 0;
    auto mixer = AudioMixer::Find("MasterMixer");
    QualitySettings::SetQualityLevel(0);
    ASSERT_TRUE(Tap("CanvasSettings/ButtonSetting"));
    engine->Tick();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "created on opening: no stored graphics, the defaults";
    ASSERT_TRUE(Tap("CanvasSettings/SettingPanel/Header/ButtonClose"));

    ASSERT_TRUE(Tap("CanvasSettings/ButtonSound"));
    engine->Tick();
    ASSERT_TRUE(mixer->GetFloat("mainVolume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    ASSERT_TRUE(Tap("CanvasSettings/SoundPanel/MuteToggle"));
    ASSERT_TRUE(mixer->GetFloat("mainVolume", db));
    EXPECT_NEAR(db, 20.0f * std::log10(0.5f), 1e-4);
    EXPECT_EQ(At("CanvasSettings/SoundPanel/DebugPanel"), nullptr) << "the debug panel is the menu's";
}

TEST_F(PlaySettings, AnOpenScreenCoversThePlaySceneButtons) {
    OpenPlay("Offline");
    struct Case {
        const char* opener;
        const char* screen;
    };
    for (Case c : {Case{"ButtonSetting", "SettingPanel"}, Case{"ButtonSound", "SoundPanel"}}) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(Tap(std::string("CanvasSettings/") + c.opener));
        engine->Tick();
        GameObject* screen = At(std::string("CanvasSettings/") + c.screen);
        ASSERT_TRUE(screen && screen->activeInHierarchy());
        for (const char* button : {"ButtonSetting", "ButtonSound"}) {
            auto point = UiPointer::TapPoint(At(std::string("CanvasSettings/") + button));
            ASSERT_TRUE(point);
            auto hits = EventSystem::RaycastAll(*point);
            ASSERT_FALSE(hits.empty());
            EXPECT_TRUE(hits.front().gameObject->transform()->IsChildOf(screen->transform()))
                << button << " is drawn over the screen, under " << hits.front().gameObject->name();
        }
        ASSERT_TRUE(Tap(std::string("CanvasSettings/") + c.screen + "/Header/ButtonClose"));
    }
}

}  // namespace
}  // namespace kv
