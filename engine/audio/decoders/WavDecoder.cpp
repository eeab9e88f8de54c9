/*
 * Reads a RIFF WAVE file by walking its chunks until the sample data is found, then converts each
 * sample to float. DecodeWav notes the format and data chunks as it goes and checks the encoding,
 * channel count and rate only after the walk. Sample relies on those checks and does none itself.
 * Numbers are put together byte by byte as little-endian, so neither alignment nor the machine's
 * byte order matters.
 */
#include "engine/audio/decoders/Decoders.h"

#include <cstring>

namespace kv::audio {

namespace {

// The top byte is widened to unsigned first, as shifting a set high bit into an int's sign would
// overflow.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

float Sample(const uint8_t* p, uint16_t format, int bits) {
    if (format == kFloat) {
        if (bits == 32) {
            float f;
            uint32_t u = U32(p);
            std::memcpy(&f, &u, 4);
            return f;
        }
        // Any float that is not 32 bit is read as 64 bit; DecodeWav lets no other size through.
        uint64_t u = U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        // 8 bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
        // The wider sizes are signed.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word so that the shift back down copies the
            // sign: FF FF FF becomes -256, then -1.
            int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
    }
}

}  // namespace

std::optional<Decoded> DecodeWav(std::span<const uint8_t> b, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    std::span<const uint8_t> pcm;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        uint32_t size = U32(chunk + 4);
        std::size_t body = at + 8;
        std::size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // 16 bytes cover the fields read below, and the second test keeps those reads inside
            // the file.
            if (size < 16 || size > available) {
                error = "format chunk is truncated";
                return std::nullopt;
            }
            // Offsets count from the chunk's start, so they include its 8 byte header.
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            if (format == kExtensible && size >= 40) format = U16(chunk + 8 + 24);  // the sub-format's tag
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A writer that never patched the size, or a cut file: take what is there.
            pcm = b.subspan(body, std::min<std::size_t>(size, available));
            haveData = true;
            // The walk ends at the data, so a format chunk has to come before it.
            break;
        }
        if (size > available) break;
        // A chunk of 5 bytes whose body starts at 20 puts the next one at 26.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    bool pcmOk = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatOk = format == kFloat && (bits == 32 || bits == 64);
    if (!pcmOk && !floatOk) {
        error = "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return std::nullopt;
    }
    if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > static_cast<uint32_t>(kMaxFrequency)) {
        error = "bad channel count or sample rate";
        return std::nullopt;
    }
    // The checks above leave at least 8 bits and one channel, so neither divisor is zero. A cut
    // last frame is dropped: 10 bytes of 16 bit stereo make 2 frames. Data without a whole frame
    // gives an empty result, not an error.
    std::size_t bytesPerSample = bits / 8u, frameBytes = bytesPerSample * channels;
    std::size_t frames = pcm.size() / frameBytes;
    Decoded out;
    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    out.samples.resize(frames * channels);
    for (std::size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = Sample(pcm.data() + i * bytesPerSample, format, bits);
    return out;
}

}  // namespace kv::audio
