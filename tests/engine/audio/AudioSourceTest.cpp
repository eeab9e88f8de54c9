/*
 * Checks playback, one-shots, spatial gain and pan, and mixer volumes of audio sources. Most tests
 * run without a sound device and read the source's own state as engine time passes; one installs
 * an output that keeps the mixed block, so that the numbers reaching the speakers can be checked.
 * Clips hold a constant level, which makes every gain along the way readable as a plain product.
 */
#include "engine/audio/AudioRecorder.h"
#include "engine/audio/AudioSystem.h"
#include "platform/audio.h"

#include "tests/support/SceneFixture.h"

namespace kv {
namespace {

// A constant level, so a mixed block shows the gain it was heard with.
AudioClipPtr Level(std::string name, float seconds, float level = 0.5f, int rate = 48000) {
    // The sample count is seconds times rate, so 0.5 s at 48 kHz gives 24000 samples.
    return AudioClip::Create(std::move(name), std::vector<float>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), level), 1, rate);
}

// Keeps the blocks the mixer submits: the mix itself is what is under test.
class CapturingOutput final : public AudioOutput {
public:
    explicit CapturingOutput(std::vector<float>& into) : into_(into) {}
    int sampleRate() const override { return 48000; }
    bool wantsSamples() const override { return true; }
    // Each block replaces the one before, so after a tick the vector holds that tick's mix.
    void Submit(std::span<const float> stereo) override { into_.assign(stereo.begin(), stereo.end()); }

private:
    std::vector<float>& into_;
};

class Sources : public test::SceneFixture {
protected:
    AudioSource* MakeSource(const std::string& name = "Horn", Vector3 at = Vector3::zero) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        // A test decides itself when the sound starts, after it has set the clip and the other
        // properties.
        s->playOnAwake = false;
        return s;
    }
};

TEST_F(Sources, HeadlessPlaybackEndsWithTheClipAtItsPitch) {
    struct Case {
        float pitch;
        bool loop;
        double playingAt;  // still playing after this long
        double stoppedAt;  // and stopped after this long (0: never)
    };
    // The 0.5 s clip lasts 0.5 / pitch: 0.25 s at pitch 2 and 1 s at pitch 0.5. The two times lie
    // 20 ms before and after that, a little more than one frame.
    for (const Case& c : {Case{1.0f, false, 0.48, 0.52}, Case{2.0f, false, 0.23, 0.27}, Case{0.5f, false, 0.98, 1.02},
                          Case{1.0f, true, 1.3, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << (c.loop ? " looped" : ""));
        AudioSource* s = MakeSource();
        s->clip = Level("engine", 0.5f);
        s->SetPitch(c.pitch);
        s->loop = c.loop;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        engine->RunFor(c.playingAt);
        EXPECT_TRUE(s->isPlaying());
        // Time is the position in the clip, not the time elapsed: 0.23 s at pitch 2 is 0.46.
        if (!c.loop) EXPECT_NEAR(s->time(), c.playingAt * c.pitch, 0.02);
        else EXPECT_NEAR(s->time(), 0.3, 0.02);  // 1.3 s into a 0.5 s loop
        if (c.stoppedAt > 0) {
            // Continues from the first check, so only the difference is run.
            engine->RunFor(c.stoppedAt - c.playingAt);
            EXPECT_FALSE(s->isPlaying());
            EXPECT_FLOAT_EQ(s->time(), 0.0f);
        }
        // The looped source would otherwise go on playing.
        Object::DestroyImmediate(s->gameObject());
    }
}

TEST_F(Sources, OneShotsLayerOverTheClipAndStopEndsThemAll) {
    // Created before the first Play so that its list begins with it.
    AudioRecorder rec(*engine);
    AudioSource* s = MakeSource();
    s->clip = Level("music", 10.0f);
    s->SetVolume(0.8f);
    s->Play();
    auto click = Level("click", 0.1f);
    s->PlayOneShot(click, 0.5f);
    s->PlayOneShot(click);
    // Three frames are 0.05 s, half a click, so both are still sounding. The 0.1 s run further
    // down takes them past their end.
    engine->TickFrames(3);
    EXPECT_EQ(s->oneShotCount(), 2);  // neither click cut the other, nor the music
    EXPECT_EQ(s->clip->name(), "music");
    engine->RunFor(0.1);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(rec.played.size(), 4u);
    EXPECT_EQ(rec.played[0].kind, "Play");
    EXPECT_EQ(rec.played[1].kind, "PlayOneShot");
    // A shot's own scale is multiplied by the source's volume: 0.5 × 0.8. The second shot has no
    // scale and is recorded at 0.8.
    EXPECT_FLOAT_EQ(rec.played[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(rec.played[2].volume, 0.8f);
    EXPECT_EQ(rec.played[3].kind, "Stop");
    EXPECT_EQ(rec.played[1].source, "Horn");
    EXPECT_EQ(rec.Count("click", "PlayOneShot"), 2);
}

TEST_F(Sources, OnlyAnActiveEnabledSourcePlaysAndDisablingStopsIt) {
    AudioSource* s = MakeSource();
    s->clip = Level("beep", 1.0f);
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Logged("cannot play a source that is disabled or inactive"));
    s->SetEnabled(true);
    s->PlayOneShot(nullptr);
    EXPECT_TRUE(Logged("PlayOneShot without a clip"));

    s->Play();
    // The change is noticed in the next frame, hence the tick before the check.
    s->clip = Level("other", 1.0f);  // a new clip ends the old one
    engine->Tick();
    EXPECT_FALSE(s->isPlaying());

    auto* awake = GameObject::Create("Music");
    // Not made with MakeSource, so play on awake keeps its default. The clip is assigned only
    // after the component exists, so the object is switched off and on to trigger it.
    auto* music = awake->AddComponent<AudioSource>();
    music->clip = Level("theme", 1.0f);
    awake->SetActive(false);
    awake->SetActive(true);  // plays on being enabled
    EXPECT_TRUE(music->isPlaying());
    // Out-of-range values are clamped rather than refused: volume to at most 1, pitch to at least
    // 0.
    s->SetVolume(7.0f);
    s->SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_FLOAT_EQ(s->pitch(), 0.0f);
}

TEST_F(Sources, DistanceAndSideOfTheListenerShapeWhatIsHeard) {
    auto* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    AudioSource* s = MakeSource("Truck", {10, 0, 0});
    struct Case {
        float blend;
        Vector3 at;
        float gain, pan;
    };
    // Gain falls as 1 / distance: 0.1 at 10 m, full at half a metre, and no lower than 1/500
    // however far away. The blend mixes this with the flat level, so 0.5 gives 0.5 × 1 + 0.5 × 0.1
    // = 0.55, and it scales the pan in the same way.
    for (const Case& c : {Case{1.0f, {10, 0, 0}, 0.1f, 1.0f}, Case{0.5f, {10, 0, 0}, 0.55f, 0.5f},
                          Case{1.0f, {0, 0, 0.5f}, 1.0f, 0.0f}, Case{1.0f, {-1000, 0, 0}, 1.0f / 500, -1.0f},
                          Case{0.0f, {-1000, 0, 0}, 1.0f, 0.0f}}) {
        s->spatialBlend = c.blend;
        s->transform()->SetPosition(c.at);
        EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-5) << c.blend << " at x " << c.at.x;
        EXPECT_NEAR(s->Pan(), c.pan, 1e-5);
    }
    // The listener turned to face +x: the source ahead is in the middle.
    ears->transform()->SetEulerAngles({0, 90, 0});
    // The last case left the blend at 0, where the pan is 0 anyway and the check would prove
    // nothing.
    s->spatialBlend = 1.0f;
    s->transform()->SetPosition({10, 0, 0});
    EXPECT_NEAR(s->Pan(), 0.0f, 1e-5);
}

TEST_F(Sources, TheMixHasEachSoundAtItsGainAndSide) {
    std::vector<float> block;
    AudioSystem::Of(*engine).SetOutput(std::make_unique<CapturingOutput>(block));
    auto mixer = std::make_shared<AudioMixer>("Master");
    mixer->ExposeMasterVolume("mainVolume");
    auto* fx = mixer->AddGroup("FX", nullptr, "fxVolume");
    // 20 × log10(0.5) is about -6 dB, a gain of one half.
    ASSERT_TRUE(mixer->SetFloat("fxVolume", 20.0f * std::log10(0.5f)));

    GameObject::Create("Ears")->AddComponent<AudioListener>();
    AudioSource* s = MakeSource("Right", {5, 0, 0});
    s->spatialBlend = 1.0f;
    // Equal to the distance of the source, so distance takes nothing off and the right channel is
    // just level × volume × FX gain: 0.8 × 0.5 × 0.5 = 0.2.
    s->minDistance = 5.0f;
    s->SetVolume(0.5f);
    s->SetOutput(mixer, fx);
    s->clip = Level("hum", 1.0f, 0.8f);
    s->Play();
    engine->Tick();
    ASSERT_EQ(block.size(), 1600u);  // 1/60 s at 48 kHz, stereo
    // Left and right alternate, so index 0 is the left ear and index 1 the right.
    EXPECT_NEAR(block[0], 0.0f, 1e-6);           // all to the right
    EXPECT_NEAR(block[1], 0.8f * 0.5f * 0.5f, 1e-4);

    ASSERT_TRUE(mixer->SetFloat("mainVolume", -80.0f));
    engine->Tick();
    // Plain arithmetic would leave 0.2 × 0.0001 = 0.00002, which this bound rejects: the bottom of
    // the range must mute completely.
    EXPECT_NEAR(block[1], 0.0f, 1e-7);  // -80 dB is silence
}

TEST_F(Sources, MixerParametersAreDecibelsWithinASaneRange) {
    AudioMixer mixer("Master");
    mixer.ExposeMasterVolume("mainVolume");
    auto* music = mixer.AddGroup("Music", nullptr, "musicVolume");
    // A marker value: a failed read has to leave the caller's variable alone.
    float v = 123.0f;
    EXPECT_FALSE(mixer.GetFloat("fxVolume", v));
    EXPECT_FLOAT_EQ(v, 123.0f);
    EXPECT_FALSE(mixer.SetFloat("fxVolume", -6.0f));
    EXPECT_TRUE(Logged("no exposed parameter 'fxVolume'"));
    struct Case {
        float set, stored;
    };
    // Stored values stay between -80 and 20 dB. Minus infinity is what the logarithm of a volume
    // of 0 gives, so it is accepted and becomes -80.
    for (const Case& c : {Case{-6.0f, -6.0f}, Case{-1000.0f, -80.0f}, Case{-INFINITY, -80.0f}, Case{50.0f, 20.0f}}) {
        EXPECT_TRUE(mixer.SetFloat("musicVolume", c.set));
        ASSERT_TRUE(mixer.GetFloat("musicVolume", v));
        EXPECT_FLOAT_EQ(v, c.stored);
    }
    // NaN has no place in the range to be clamped to, so it is refused.
    EXPECT_FALSE(mixer.SetFloat("musicVolume", NAN));
    mixer.SetFloat("musicVolume", 20.0f * std::log10(0.25f));
    mixer.SetFloat("mainVolume", 20.0f * std::log10(0.5f));
    // A group's gain is multiplied by its parent's: 0.25 × 0.5 = 0.125.
    EXPECT_NEAR(music->EffectiveGain(), 0.125f, 1e-6);
}

}  // namespace
}  // namespace kv
