#pragma once
// Small sound files made in the test: a WAV writer, and OGG and MP3 through the reference
// encoders (libvorbisenc, LAME), so the decoders read what real tools write.
#include <cstdint>
#include <vector>

namespace kv::test {

/// A sine of `hz` at amplitude 0.5, interleaved, the same in every channel.
std::vector<float> Sine(float hz, float seconds, int channels, int rate);

struct WavFormat {
    uint16_t tag = 1;  // 1 PCM, 3 float
    uint16_t bits = 16;
    bool extensible = false;
};
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate, WavFormat format = {});
std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate);
std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate);

}  // namespace kv::test
