/*
 * Decodes a whole Ogg Vorbis stream from memory with stb_vorbis, appending interleaved blocks
 * until no frames come back.
 */
#include "engine/audio/decoders/Decoders.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>
#include <cstdlib>

namespace kv::audio {

std::optional<Decoded> DecodeOgg(std::span<const uint8_t> bytes, std::string& error) {
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    int vorbisError = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &vorbisError, nullptr);
    if (!v) {
        error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(vorbisError) + ")";
        return std::nullopt;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    Decoded out;
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    // Checked before the channel count sizes the block. The decoder is a bare handle, so each way
    // out from here has to close it.
    if (out.channels < 1 || out.channels > kMaxChannels || out.frequency < 1 || out.frequency > kMaxFrequency) {
        stb_vorbis_close(v);
        error = "bad channel count or sample rate";
        return std::nullopt;
    }
    std::vector<float> block(4096u * static_cast<std::size_t>(out.channels));
    for (;;) {
        // The size passed in counts floats, but the result counts frames per channel: 1024 stereo
        // frames fill 2048 floats, hence the multiplication below.
        int frames = stb_vorbis_get_samples_float_interleaved(v, out.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + frames * out.channels);
    }
    stb_vorbis_close(v);
    if (out.samples.empty()) {
        error = "no audio in the stream";
        return std::nullopt;
    }
    return out;
}

}  // namespace kv::audio
