#include "engine/audio/sdl/SdlAudioOutput.h"

#include "engine/audio/AudioSystem.h"
#include "tests/support/SceneFixture.h"

#include <cstdlib>

namespace kv {
namespace {

// SDL's own dummy driver: a real device opened through SDL, that needs no sound card.
class SdlAudio : public test::SceneFixture {
protected:
    SdlAudio() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~SdlAudio() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudio, TheDeviceTakesTheMixAndPlaybackKeepsTheEngineClock) {
    auto output = SdlAudioOutput::Open();
    ASSERT_NE(output, nullptr);
    SdlAudioOutput* device = output.get();
    AudioSystem::Of(*engine).SetOutput(std::move(output));

    auto* s = GameObject::Create("Horn")->AddComponent<AudioSource>();
    s->clip = AudioClip::Create("tone", std::vector<float>(24000, 0.25f), 1, 48000);
    s->Play();
    engine->RunFor(0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25, 0.02);
    EXPECT_EQ(device->framesQueued() + device->framesDropped(), 12000u);
    EXPECT_GE(device->framesOfSilence(), 2000u);  // the lead put in front of the first block
    engine->RunFor(0.3);
    EXPECT_FALSE(s->isPlaying());
    AudioSystem::Of(*engine).SetOutput(nullptr);  // closes the device
}

}  // namespace
}  // namespace kv
