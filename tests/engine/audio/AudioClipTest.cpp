/*
 * Checks decoding of WAV, Ogg Vorbis and MP3 data into clips. Test encoders turn a generated sine
 * into bytes, the clip is decoded from them, and its format, length and sound are compared with
 * the source. WAV samples are compared one by one, while lossy formats are judged by measured
 * pitch and peak. Damaged input must give a null clip and a logged reason, except for a WAV that
 * is merely cut short, which still plays what it has.
 */
#include "platform/audio.h"

#include "tests/engine/audio/Encoders.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kv {
namespace {

using test::Sine;

// Frequency from the zero crossings of channel 0, ignoring the codec's edges.
float MeasuredHz(const AudioClip& clip) {
    auto d = clip.data();
    auto ch = static_cast<std::size_t>(clip.channels());
    // Samples are interleaved, so a frame is one value per channel. A tenth is left out at each
    // end.
    std::size_t frames = d.size() / ch, from = frames / 10, to = frames - frames / 10;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((d[(i - 1) * ch] < 0) != (d[i * ch] < 0)) ++crossings;
    // A sine crosses zero twice per cycle. For 440 Hz over 0.5 s at 44100, the middle 17640 frames
    // last 0.4 s and hold about 352 crossings: 352 / 2 / 0.4 = 440.
    return crossings / 2.0f / (static_cast<float>(to - from) / static_cast<float>(clip.frequency()));
}

// Largest absolute sample over all channels, so a clip damped or clipped in decoding shows up.
float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float s : clip.data()) peak = std::max(peak, std::fabs(s));
    return peak;
}

using Clips = test::SceneFixture;

TEST_F(Clips, WavEncodingsDecodeToTheSameSamples) {
    struct Case {
        test::WavFormat format;
        float tolerance;
    };
    // Tag 1 is integer PCM and 3 is floating point. The tolerance follows the step size: 1/128 for
    // 8 bits and 1/32768 for 16, while floats must come back exactly.
    const Case cases[] = {
        {{1, 8, false}, 1.0f / 100}, {{1, 16, false}, 1e-4f}, {{1, 24, false}, 1e-6f}, {{1, 32, false}, 1e-6f},
        {{3, 32, false}, 0.0f},      {{3, 64, false}, 0.0f},  {{1, 16, true}, 1e-4f},  {{3, 32, true}, 0.0f},
    };
    // 0.1 s at 22050 Hz is 2205 frames, so the stereo source holds 4410 values.
    auto source = Sine(441, 0.1f, 2, 22050);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.format.tag << ", " << c.format.bits << " bits"
                                        << (c.format.extensible ? ", extensible" : ""));
        auto clip = AudioClip::Decode(test::EncodeWav(source, 2, 22050, c.format), "tone");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->samples(), 2205);
        EXPECT_NEAR(clip->length(), 0.1f, 1e-6);
        // The stride is odd, so the checked samples alternate between left and right.
        for (std::size_t i = 0; i < source.size(); i += 97) EXPECT_NEAR(clip->data()[i], source[i], c.tolerance);
    }
}

TEST_F(Clips, DamagedWavFilesAreRefusedOrCutWithAWarning) {
    auto good = test::EncodeWav(Sine(441, 0.1f, 1, 8000), 1, 8000);
    auto cut = good;
    // 100 bytes are 50 samples of 16-bit mono, so 750 of the 800 remain.
    cut.resize(cut.size() - 100);  // the data chunk claims more than is there
    auto clip = AudioClip::Decode(cut, "cut");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 800 - 50);

    // In this plain header, byte 20 starts the format tag and byte 22 the channel count. The first
    // 36 bytes end just before the data chunk.
    auto adpcm = good;
    adpcm[20] = 2;  // a compressed format we do not read
    auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 36);
    auto zeroChannels = good;
    zeroChannels[22] = 0;
    const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
    for (const auto& [bytes, why] : {std::pair{adpcm, "unsupported encoding"}, std::pair{noData, "no data chunk"},
                                     std::pair{zeroChannels, "bad channel count"},
                                     std::pair{junk, "not a WAV, OGG or MP3"}}) {
        EXPECT_EQ(AudioClip::Decode(bytes, "bad"), nullptr) << why;
        EXPECT_TRUE(Logged(why));
    }
}

TEST_F(Clips, OggVorbisFromTheReferenceEncoder) {
    auto clip = AudioClip::Decode(test::EncodeOgg(Sine(440, 0.5f, 2, 44100), 2, 44100), "siren");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    // The codec is lossy, so pitch and level are allowed a margin instead of comparing samples.
    EXPECT_NEAR(MeasuredHz(*clip), 440.0f, 5.0f);
    EXPECT_NEAR(Peak(*clip), 0.5f, 0.05f);
    auto broken = test::EncodeOgg(Sine(440, 0.1f, 1, 22050), 1, 22050);
    // Forty bytes can't hold the Vorbis headers, so there is nothing to decode, unlike the cut WAV
    // above.
    broken.resize(40);
    EXPECT_EQ(AudioClip::Decode(broken, "broken"), nullptr);
    EXPECT_TRUE(Logged("'broken' could not be decoded"));
}

TEST_F(Clips, Mp3FromTheReferenceEncoderAsDownloadedHornsArrive) {
    for (int channels : {1, 2}) {
        auto clip = AudioClip::Decode(test::EncodeMp3(Sine(880, 1.0f, channels, 44100), channels, 44100), "horn",
                                      AudioType::MPEG);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), channels);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_NEAR(clip->length(), 1.0f, 0.1f);  // the encoder's delay and padding: no gapless tag here
        EXPECT_NEAR(MeasuredHz(*clip), 880.0f, 8.0f);
        EXPECT_NEAR(Peak(*clip), 0.5f, 0.06f);
    }
    // An MPEG frame starts with eleven set bits, which a run of 0x5A never contains, so no frame
    // can be found even though the caller says it is MPEG.
    const std::vector<uint8_t> noise(2000, 0x5A);
    EXPECT_EQ(AudioClip::Decode(noise, "noise", AudioType::MPEG), nullptr);
}

TEST_F(Clips, LoadReadsAFileAndNamesTheClipAfterIt) {
    // Per process: other checkouts on the machine run the same test at the same time.
    auto dir = std::filesystem::temp_directory_path() / ("kv-clip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "TeloletViral1.mp3").string();
    auto mp3 = test::EncodeMp3(Sine(440, 0.3f, 1, 22050), 1, 22050);
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before Load opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    auto clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr);
    // The clip's name is the file name without directory and extension.
    EXPECT_EQ(clip->name(), "TeloletViral1");
    EXPECT_EQ(AudioClip::Load((dir / "missing.mp3").string()), nullptr);
    EXPECT_TRUE(Logged("missing.mp3' could not be opened"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv
