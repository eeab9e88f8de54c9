/*
 * Makes audio clips from files, from encoded bytes or from raw samples. Load reads a file and
 * passes its bytes to Decode, which settles the format, runs the matching decoder and wraps the
 * samples; Create takes samples directly and checks them itself. Each way reports failure with a
 * logged warning and a null clip, so callers must test the result.
 */
#include "engine/audio/decoders/Decoders.h"
#include "platform/audio.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kv {

namespace {

// Each size test comes before the bytes are read, so short or empty input falls through to
// Unknown.
AudioType Sniff(std::span<const uint8_t> b) {
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
        return AudioType::WAV;
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return AudioType::OGGVORBIS;
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return AudioType::MPEG;
    // Eleven set bits: all of the first byte and the top three of the second. This catches MP3
    // data that has no ID3 tag in front.
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return AudioType::MPEG;  // a frame sync
    return AudioType::Unknown;
}

}  // namespace

AudioClipPtr AudioClip::Decode(std::span<const uint8_t> bytes, std::string name, AudioType type) {
    // A type given by the caller is taken as it is; the bytes are examined only when it is
    // Unknown.
    if (type == AudioType::Unknown) type = Sniff(bytes);
    std::string error;
    std::optional<audio::Decoded> decoded;
    switch (type) {
        case AudioType::WAV: decoded = audio::DecodeWav(bytes, error); break;
        case AudioType::OGGVORBIS: decoded = audio::DecodeOgg(bytes, error); break;
        case AudioType::MPEG: decoded = audio::DecodeMp3(bytes, error); break;
        case AudioType::Unknown: error = "not a WAV, OGG or MP3 file"; break;
    }
    if (!decoded) {
        Log::Warning("[AudioClip] '{}' could not be decoded: {}", name, error);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(decoded->samples), decoded->channels,
                                             decoded->frequency);
}

AudioClipPtr AudioClip::Load(const std::string& path, AudioType type) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("[AudioClip] '{}' could not be opened", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip is named after the file without folder or extension: "sounds/horn.ogg" becomes
    // "horn".
    return Decode(bytes, std::filesystem::path(path).stem().string(), type);
}

AudioClipPtr AudioClip::Create(std::string name, std::vector<float> interleaved, int channels, int frequency) {
    // The channel test must come first, as it keeps the remainder from dividing by zero. Five
    // samples in two channels are refused, while an empty list passes.
    if (channels < 1 || channels > audio::kMaxChannels || frequency < 1 || frequency > audio::kMaxFrequency ||
        interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Warning("[AudioClip] '{}': {} samples in {} channels at {} Hz is not a clip", name, interleaved.size(),
                     channels, frequency);
        return nullptr;
    }
    for (float& s : interleaved)
        if (!std::isfinite(s)) s = 0.0f;
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved), channels, frequency);
}

}  // namespace kv
