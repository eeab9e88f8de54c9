/*
 * Decodes a whole MPEG stream held in memory to interleaved floats through mpg123's feed
 * interface. The handle is set up to give float output only, receives all the input in one call,
 * and is then drained block by block until it asks for more. A failure before any sample is an
 * error, while a later one ends the sound early.
 */
#include "engine/audio/decoders/Decoders.h"

#include <mpg123.h>

#include <memory>

namespace kv::audio {

namespace {
// Lets each early return below release the handle.
struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
}  // namespace

std::optional<Decoded> DecodeMp3(std::span<const uint8_t> bytes, std::string& error) {
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> h(mpg123_new(nullptr, &err));
    if (!h) {
        error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return std::nullopt;
    }
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Float output at the stream's own rate and channels.
    mpg123_format_none(h.get());
    // The list was just emptied, so only these rates are accepted, in mono or stereo. Float is the
    // sole encoding, which the cast of the block below relies on.
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(h.get()) != MPG123_OK) {
        error = std::string("mpg123: ") + mpg123_strerror(h.get());
        return std::nullopt;
    }
    Decoded out;
    std::vector<unsigned char> block(1 << 16);
    const unsigned char* in = bytes.data();
    std::size_t inSize = bytes.size();
    bool fed = false;
    for (;;) {
        std::size_t done = 0;
        // The input goes in once; later calls pass none and only fetch what is still buffered.
        // Feeding it again would repeat the sound.
        int r = mpg123_decode(h.get(), fed ? nullptr : in, fed ? 0 : inSize, block.data(), block.size(), &done);
        fed = true;
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(h.get(), &rate, &channels, &encoding);
            // The first format is recorded. A later report of the same one is harmless, but a
            // different one cannot share a single channel count and rate.
            if (out.channels != 0 && (out.channels != channels || out.frequency != rate)) {
                error = "the format changes inside the stream";
                return std::nullopt;
            }
            out.channels = channels;
            out.frequency = static_cast<int>(rate);
        }
        if (done > 0) {
            const auto* f = reinterpret_cast<const float*>(block.data());
            out.samples.insert(out.samples.end(), f, f + done / sizeof(float));
        }
        // All the input is already in, so a request for more means the end.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            if (!out.samples.empty()) break;  // a damaged tail: keep what decoded
            error = std::string("mpg123: ") + mpg123_strerror(h.get());
            return std::nullopt;
        }
    }
    if (out.samples.empty() || out.channels < 1) {
        error = "no MPEG audio frames";
        return std::nullopt;
    }
    // Keeps whole frames only: 4097 stereo samples become 4096. The check above rules out a
    // division by zero.
    out.samples.resize(out.samples.size() - out.samples.size() % static_cast<std::size_t>(out.channels));
    return out;
}

}  // namespace kv::audio
