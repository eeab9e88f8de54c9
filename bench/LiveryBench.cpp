// The livery stream against raw TurboJPEG on the same 1024 x 1024 picture: encoding (the
// texture's pixels copied, encoded and cut into chunks, as the encoder's job and its hand-over
// do) and decoding (the chunks put back together and decoded), and the bytes that travel:
// the chunks (JPEG plus headers) and the livery chunk packets that carry them.
//
//   build/release/bin/kestrovan_bench --benchmark_filter=Livery
#include "game/common/TextureHelper.h"
#include "game/online/LiveryStream.h"
#include "protocol/Wire.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>

namespace kv {
namespace {

// Compares the game's livery path with plain TurboJPEG calls on one generated picture, at the same
// size, quality and chroma subsampling. Picture supplies the pixels and RawJpeg the reference
// encoding. The stream benchmarks go through LiveryStream: encode and cut into chunks, or assemble
// the chunks and decode. The last benchmark measures sizes, not time, and reports chunks and
// packets as overhead over the raw JPEG.
constexpr int kSide = 1024;
constexpr int kQuality = 40;
constexpr int kWireChunk = 1200;  // the truck template's chunk size

// A livery-like picture: bands of paint, a gradient, stripes and lettering-sized noise.
const ImageCodec::Pixels& Picture() {
    // Built on first use and then kept, so all benchmarks work on identical pixels.
    static const ImageCodec::Pixels p = [] {
        ImageCodec::Pixels out{kSide, kSide, 4, std::vector<uint8_t>(static_cast<std::size_t>(kSide) * kSide * 4)};
        // A fixed seed makes the noise, and so the JPEG sizes, the same on every run.
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // A linear congruential step that relies on unsigned wrap-around. It advances for
                // each pixel, whether or not the value is used.
                seed = seed * 1664525u + 1013904223u;
                uint8_t* px = &out.data[(static_cast<std::size_t>(y) * kSide + x) * 4];
                // Bands are 128 rows high, which makes eight of them, 0 to 7.
                int band = y / 128;
                // Diagonal stripes 24 pixels wide, in bands 1, 4 and 7 only. In row 128, x = 0
                // gives 128 / 24 = 5, odd, so no stripe; x = 16 gives 144 / 24 = 6, even, so a
                // stripe.
                bool stripe = ((x + y) / 24) % 2 == 0 && band % 3 == 1;
                // Only in band 5, rows 640 to 767. Of every 18 columns the first 6 stay clear, and
                // in the other 12 one random bit decides each pixel. Band 5 has no stripes, so the
                // two patterns never meet.
                bool letters = band == 5 && ((x / 6) % 3 != 0) && ((seed >> 24) & 1);
                float g = static_cast<float>(x) / kSide;
                px[0] = static_cast<uint8_t>(letters ? 250 : stripe ? 30 : 60 + 150 * g + band * 8);
                px[1] = static_cast<uint8_t>(letters ? 250 : stripe ? 40 : 90 + 60 * std::sin(y * 0.01f) + band * 5);
                px[2] = static_cast<uint8_t>(letters ? 250 : stripe ? 200 : 140 - 100 * g);
                px[3] = 255;
            }
        return out;
    }();
    return p;
}

std::vector<uint8_t> RawJpeg() {
    const auto& p = Picture();
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes TurboJPEG allocate the output, which then has to be released
    // with tjFree. The 0 after the width is the pitch and means rows without padding.
    tjCompress2(tj, p.data.data(), p.width, 0, p.height, TJPF_RGBA, &jpeg, &size, TJSAMP_420, kQuality,
                TJFLAG_BOTTOMUP);
    // Copied into a vector because the library's buffer is freed on the next line.
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

void BM_LiveryEncodeRawTurboJpeg(benchmark::State& state) {
    const auto& p = Picture();
    // The compressor is created once, outside the timed loop, while the output buffer is allocated
    // and freed in every iteration and so is part of the time.
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, p.data.data(), p.width, 0, p.height, TJPF_RGBA, &jpeg, &size, TJSAMP_420, kQuality,
                    TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
    }
    tjDestroy(tj);
}

void BM_LiveryEncodeStream(benchmark::State& state) {
    const bool gzip = state.range(0) != 0;
    std::size_t jpegBytes = 0, chunkBytes = 0, chunks = 0;
    for (auto _ : state) {
        ImageCodec::Pixels copy = Picture();  // the job's copy of the texture's pixels
        auto encoded = LiveryStream::Encode(copy, kQuality, ImageCodec::ChromaSubsampling::Chroma420, gzip);
        auto cut = LiveryStream::Cut(encoded.bytes, LiveryStream::kLabel, 1, gzip, kWireChunk);
        benchmark::DoNotOptimize(cut.data());
        jpegBytes = static_cast<std::size_t>(encoded.jpegBytes);
        chunks = cut.size();
        // Starts again in each iteration, so the counter gives the bytes of one livery and not the
        // sum over the run.
        chunkBytes = 0;
        for (auto& c : cut) chunkBytes += c.size();
    }
    state.counters["jpegBytes"] = static_cast<double>(jpegBytes);
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["chunkBytes"] = static_cast<double>(chunkBytes);
}

void BM_LiveryDecodeRawTurboJpeg(benchmark::State& state) {
    auto jpeg = RawJpeg();
    tjhandle tj = tjInitDecompress();
    // Three bytes per pixel, 1024 * 1024 * 3 = 3145728, allocated once so that the loop times
    // decoding into memory that already exists.
    std::vector<uint8_t> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), kSide, 0, kSide, TJPF_RGB, TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(rgb.data());
    }
    tjDestroy(tj);
}

void BM_LiveryDecodeStream(benchmark::State& state) {
    const bool gzip = state.range(0) != 0;
    // Encoding and cutting happen before the loop; only assembling and decoding are timed.
    auto encoded = LiveryStream::Encode(Picture(), kQuality, ImageCodec::ChromaSubsampling::Chroma420, gzip);
    auto chunks = LiveryStream::Cut(encoded.bytes, LiveryStream::kLabel, 1, gzip, kWireChunk);
    std::string why;
    for (auto _ : state) {
        // Each iteration assembles the image from nothing, as for a newly received livery.
        LiveryStream::ChunkAssembler assembler;
        for (const auto& c : chunks) assembler.Take(c, why);
        auto pixels = LiveryStream::Decode(assembler.TakeImage(), gzip, why);
        // Marks the benchmark as failed with the reason, so that a broken round trip is not
        // reported as a time.
        if (!pixels) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(pixels);
    }
}

// Bytes on the wire for one livery: the chunks, and the packets a client sends for them (the
// server passes the same bytes on). packetOverheadPct is the livery chunk message's;
// callOverheadPct what the same chunks cost as named remote calls with an argument table each.
void BM_LiveryBytesOnTheWire(benchmark::State& state) {
    auto jpeg = RawJpeg();
    auto encoded = LiveryStream::Encode(Picture(), kQuality, ImageCodec::ChromaSubsampling::Chroma420, false);
    auto chunks = LiveryStream::Cut(encoded.bytes, LiveryStream::kLabel, 1, false, kWireChunk);
    std::size_t chunkBytes = 0, packetBytes = 0, largestPacket = 0, callBytes = 0;
    for (auto _ : state) {
        chunkBytes = packetBytes = largestPacket = callBytes = 0;
        for (const auto& c : chunks) {
            wire::LiveryChunkT m;
            m.view_id = 1001;
            m.data = c;
            auto packet = wire::Encode(std::move(m));
            wire::RpcT call;
            call.view_id = 1001;
            call.name = "RPC_SendMessage";
            call.target = wire::Target::OthersBuffered;
            call.args.push_back(wire::ToWire(c));
            callBytes += wire::Encode(std::move(call)).size();
            chunkBytes += c.size();
            packetBytes += packet.size();
            largestPacket = std::max(largestPacket, packet.size());
        }
    }
    auto overTheJpeg = [&](std::size_t bytes) { return 100.0 * (static_cast<double>(bytes) / jpeg.size() - 1.0); };
    state.counters["rawJpegBytes"] = static_cast<double>(jpeg.size());
    state.counters["ourJpegBytes"] = static_cast<double>(encoded.jpegBytes);
    state.counters["chunkBytes"] = static_cast<double>(chunkBytes);
    state.counters["chunkOverheadPct"] = overTheJpeg(chunkBytes);
    state.counters["packetBytes"] = static_cast<double>(packetBytes);
    state.counters["packetOverheadPct"] = overTheJpeg(packetBytes);
    state.counters["callPacketBytes"] = static_cast<double>(callBytes);
    state.counters["callOverheadPct"] = overTheJpeg(callBytes);
    state.counters["largestPacket"] = static_cast<double>(largestPacket);
    state.counters["packetLimit"] = static_cast<double>(wire::kMaxClientPacket);
}

BENCHMARK(BM_LiveryEncodeRawTurboJpeg)->Unit(benchmark::kMillisecond);
// The argument turns gzip off (0) or on (1), here and for decoding.
BENCHMARK(BM_LiveryEncodeStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveryDecodeRawTurboJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveryDecodeStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// One iteration is enough, since the byte counts are the same each time.
BENCHMARK(BM_LiveryBytesOnTheWire)->Iterations(1);

}  // namespace
}  // namespace kv
