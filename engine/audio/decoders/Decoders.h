#pragma once
// The sound-file decoders behind AudioClip::Decode. Each returns interleaved floats, or nothing
// with `error` saying why.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::audio {

struct Decoded {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int frequency = 0;
};

/// PCM 8, 16, 24 or 32 bit and 32 or 64 bit float, also in WAVE_FORMAT_EXTENSIBLE.
std::optional<Decoded> DecodeWav(std::span<const uint8_t> bytes, std::string& error);
/// Ogg Vorbis, with stb_vorbis.
std::optional<Decoded> DecodeOgg(std::span<const uint8_t> bytes, std::string& error);
/// MPEG audio layer 1, 2 or 3, with mpg123.
std::optional<Decoded> DecodeMp3(std::span<const uint8_t> bytes, std::string& error);

constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

}  // namespace kv::audio
