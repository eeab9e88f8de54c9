/*
 * Builds small sound files in memory, so a test needs no files on disk. Sine makes interleaved
 * float samples, the layout that the three encoders take. EncodeWav lays out the bytes by hand,
 * through Put and Tag, while EncodeOgg and EncodeMp3 drive libvorbis and LAME through setup,
 * encoding, flushing and release, in that order. No state is kept between calls. The Ogg and MP3
 * paths divide the sample count by the channel count, so channels must not be zero there.
 */
#include "tests/engine/audio/Encoders.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace kv::test {

std::vector<float> Sine(float hz, float seconds, int channels, int rate) {
    // The cast drops a partial frame at the end: 0.5 s at 48000 gives 24000 frames, and 24000.7
    // would give the same.
    auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / static_cast<float>(rate));
    return out;
}

namespace {
// Writes the low byte first, as WAV needs: 0xFFFE in two bytes becomes FE FF. Higher bytes are cut
// off, which keeps negative samples right in two's complement: -2 in three bytes is FE FF FF.
void Put(std::vector<uint8_t>& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters without a terminator, hence the trailing space in "fmt ".
void Tag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate, WavFormat f) {
    std::vector<uint8_t> data;
    for (float s : samples) {
        // Float samples keep their exact bits, with no scaling or clamping. Under tag 3 a width
        // other than 32 is written as eight-byte doubles, so bits has to be 64 there for the
        // header to agree.
        if (f.tag == 3 && f.bits == 32) {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            Put(data, u, 4);
        } else if (f.tag == 3) {
            double d = s;
            uint64_t u;
            std::memcpy(&u, &d, 8);
            Put(data, u, 8);
        } else if (f.bits == 8) {
            // WAV stores 8-bit samples unsigned around 128: -1 becomes 1, 0 becomes 128 and 1
            // becomes 255.
            data.push_back(static_cast<uint8_t>(std::lround(s * 127.0f) + 128));
        } else {
            // For 16 bits the scale is 32767, so 0.5 gives 16383.5 and rounds to 16384. It is a
            // double because a float cannot hold the 32-bit scale exactly. Samples must lie within
            // -1 to 1, since Put would wrap larger ones.
            double scale = std::ldexp(1.0, f.bits - 1) - 1.0;
            auto v = static_cast<int64_t>(std::llround(s * scale));
            Put(data, static_cast<uint64_t>(v), f.bits / 8);
        }
    }
    std::vector<uint8_t> fmt;
    Put(fmt, f.extensible ? 0xFFFE : f.tag, 2);
    Put(fmt, static_cast<uint64_t>(channels), 2);
    Put(fmt, static_cast<uint64_t>(rate), 4);
    // Bytes per second, then bytes per frame: 48000 Hz, stereo, 16 bits gives 192000 and 4.
    Put(fmt, static_cast<uint64_t>(rate * channels * f.bits / 8), 4);
    Put(fmt, static_cast<uint64_t>(channels * f.bits / 8), 2);
    Put(fmt, f.bits, 2);
    if (f.extensible) {
        // Length of the extension after this field: 2 + 4 + 2 + 14 bytes. The whole fmt chunk
        // grows from 16 to 40.
        Put(fmt, 22, 2);
        Put(fmt, f.bits, 2);
        Put(fmt, 0, 4);
        Put(fmt, f.tag, 2);  // the sub-format GUID starts with the tag
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    // Counts what follows this field: "WAVE", then each chunk with its 8-byte header. With a
    // 16-byte fmt and 100 data bytes that is 4 + 24 + 14 + 108 = 150.
    Put(b, 4 + 8 + fmt.size() + 8 + 6 + 8 + data.size(), 4);
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Put(b, fmt.size(), 4);
    b.insert(b.end(), fmt.begin(), fmt.end());
    Tag(b, "LIST");  // a chunk the decoder must step over, of odd size with its pad byte
    // The chunk's own size leaves out the pad byte, but the RIFF size above counts it: 5 declared,
    // 6 written.
    Put(b, 5, 4);
    b.insert(b.end(), {'I', 'N', 'F', 'O', 'x', 0});
    Tag(b, "data");
    Put(b, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::vector<uint8_t> out;
    ogg_page og;
    auto writePage = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // A Vorbis stream must open with these three packets. The flush after them ends their page, so
    // audio starts on a new one.
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og)) writePage(og);

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t chunk = 1024;
    // Takes the blocks that are ready through analysis and bitrate management into packets, and
    // writes out the pages that are full. A part-filled page stays in the stream until a later
    // call or the last flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
    };
    for (std::size_t at = 0; at < frames; at += chunk) {
        // The last chunk may be shorter: 2500 frames go in as 1024, 1024 and 452.
        std::size_t n = std::min(chunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(at + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Without this the encoder would go on waiting for more input, and the last blocks and the
    // end-of-stream mark would not come out.
    vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&os, &og)) writePage(og);
    // Released in reverse order of setup, as the block uses the analysis state and that state uses
    // the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    // Applies the settings above, so it must come after them and before the first encode call.
    lame_init_params(lame);
    const int frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels));
    // LAME's worst case for one call is 1.25 bytes per frame plus 7200; the rest is room for the
    // flush. 48000 frames give 75392 bytes.
    std::vector<uint8_t> out(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 8192);
    // The interleaved call steps two values per frame and would run past the end of mono data, so
    // mono uses the call with separate channels and passes its one channel twice.
    int written = channels == 1
                      ? lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), frames, out.data(),
                                                      static_cast<int>(out.size()))
                      : lame_encode_buffer_interleaved_ieee_float(lame, samples.data(), frames, out.data(),
                                                                  static_cast<int>(out.size()));
    // LAME holds back samples until it has a full frame; the flush appends them behind the bytes
    // already written.
    written += lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    lame_close(lame);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace kv::test
