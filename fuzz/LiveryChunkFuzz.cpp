// libFuzzer target: the livery stream's reader, as the game and the room server run it on chunks
// from the network, and the JPEG and GZIP decoding behind it. The first byte picks the shape:
//   0: a real picture made from the input's pixels, encoded and cut, then damaged by the input
//      (bytes flipped, chunks dropped, repeated or swapped) before it is read;
//   1: raw chunks, each a 16-bit length and that many bytes;
//   2: raw bytes decoded as a picture, plain or GZIP.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build/fuzz/bin/fuzz_livery -max_total_time=600 fuzz/corpus/livery
#include "fuzz/FuzzInput.h"
#include "game/online/LiveryStream.h"
#include "server/rooms/LiveryBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kv::LiveryStream;

using Input = kv::fuzz::FuzzInput;

// What the room server keeps of the chunks, beside what the game shows.
struct Entry {
    int viewId;
    kv::server::LiveryTag livery;
};

void Read(const std::vector<Bytes>& chunks) {
    ChunkAssembler assembler;
    std::vector<Entry> buffer;
    std::string why;
    for (const Bytes& chunk : chunks) {
        if (assembler.Take(chunk, why) == ChunkAssembler::Result::Complete) {
            Bytes picture = assembler.TakeImage();
            auto pixels = Decode(picture, assembler.compressed(), why);
            if (pixels && pixels->data.size() != static_cast<std::size_t>(pixels->width) * pixels->height * 3)
                __builtin_trap();
        }
        auto tag = kv::server::ReadLiveryChunk(chunk, why);
        if (tag && kv::server::KeepLatestLivery(buffer, 1001, *tag)) buffer.push_back({1001, *tag});
    }
}

void Damaged(Input& in) {
    int width = 8 + in.Byte() % 56, height = 8 + in.Byte() % 56;
    bool gzip = in.Byte() & 1;
    int chunkSize = 16 + in.Byte() * 4;
    kv::ImageCodec::Pixels pixels{width, height, 3, Bytes(static_cast<std::size_t>(width) * height * 3)};
    Bytes seed = in.Take(64);
    for (std::size_t i = 0; i < pixels.data.size(); ++i)
        pixels.data[i] = seed.empty() ? static_cast<uint8_t>(i) : static_cast<uint8_t>(seed[i % seed.size()] + i / 7);
    Encoded encoded = Encode(pixels, 10 + in.Byte() % 90, kv::ImageCodec::ChromaSubsampling::Chroma420, gzip);
    auto chunks = Cut(encoded.bytes, kLabel, in.Byte(), gzip, chunkSize);
    while (!in.empty() && !chunks.empty()) {
        uint8_t op = in.Byte();
        std::size_t k = in.Byte() % chunks.size();
        switch (op % 4) {
            case 0: {  // flip a byte
                Bytes& c = chunks[k];
                c[in.Byte() % c.size()] ^= static_cast<uint8_t>(in.Byte() | 1);
                break;
            }
            case 1: chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(k)); break;
            case 2: chunks.push_back(chunks[k]); break;
            case 3: std::swap(chunks[k], chunks[in.Byte() % chunks.size()]); break;
        }
    }
    Read(chunks);
}

void RawChunks(Input& in) {
    std::vector<Bytes> chunks;
    while (!in.empty() && chunks.size() < 64) {
        std::size_t n = in.Byte() | (in.Byte() << 8);
        chunks.push_back(in.Take(n % 2048));
    }
    Read(chunks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in{data, size};
    switch (in.Byte() % 3) {
        case 0: Damaged(in); break;
        case 1: RawChunks(in); break;
        case 2: {
            bool gzip = in.Byte() & 1;
            std::string why;
            (void)Decode(in.Take(size), gzip, why);
            break;
        }
    }
    return 0;
}
