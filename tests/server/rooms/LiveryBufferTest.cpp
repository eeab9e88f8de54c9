// What a room's buffer keeps of the livery chunks and default calls: each truck's latest picture
// only, read from the chunk headers by the server itself.
#include "server/rooms/LiveryBuffer.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using server::LiveryTag;
using Kind = LiveryTag::Kind;

// KeepLatestLivery accepts a vector of this test's own entry type, so it is not tied to the
// server's. The name is there only so that Buffer can print which message an entry came from.
struct Entry {
    int viewId;
    LiveryTag livery;
    std::string name;
};

// Builds a 15-byte header followed by a zero payload. Numbers are written lowest byte first, so a
// length of 20 becomes 14 00 00 00 in hex. The payload size is independent of the announced
// length, which lets a case ask for a chunk that runs past its picture.
std::vector<uint8_t> Chunk(int image, int32_t length, int32_t offset, std::size_t payload, uint16_t label = 1001) {
    std::vector<uint8_t> c(15 + payload, 0);
    auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) c[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Bytes 12 to 14 of the header stay zero. A negative offset passes through the unsigned cast
    // bit for bit, so -1 is written as four FF bytes.
    put(0, label, 2);
    put(2, static_cast<uint32_t>(image), 2);
    put(4, static_cast<uint32_t>(length), 4);
    put(8, static_cast<uint32_t>(offset), 4);
    return c;
}

/// Runs messages (a call's name or "chunk", view, chunk) through the buffer; returns what it
/// holds, or "refused" marks.
std::vector<std::string> Buffer(const std::vector<std::tuple<std::string, int, std::vector<uint8_t>>>& calls) {
    std::vector<Entry> buffer;
    std::vector<std::string> out;
    for (const auto& [name, view, chunk] : calls) {
        std::string why;
        // "chunk" is a marker of this test, not a call's name: its tag is read from the bytes,
        // while any other name is looked up as a call and its bytes are ignored.
        auto tag = name == "chunk" ? server::ReadLiveryChunk(chunk, why) : server::LiveryTagOfCall(name);
        // The order matters: KeepLatestLivery first removes what this message replaces, and only
        // then is the new entry appended. It is not reached when the chunk could not be read.
        if (!tag || !server::KeepLatestLivery(buffer, view, *tag)) {
            out.push_back("refused " + name);
            continue;
        }
        buffer.push_back({view, *tag, name});
    }
    // Refusals were written during the loop, so they come before all kept entries in the result,
    // even when the refused message was sent last.
    for (const auto& e : buffer)
        out.push_back(std::to_string(e.viewId) + " " + e.name + (e.livery.kind == Kind::Chunk ? " " + std::to_string(e.livery.image) : ""));
    return out;
}

using Calls = std::vector<std::tuple<std::string, int, std::vector<uint8_t>>>;
using Lines = std::vector<std::string>;

TEST(LiveryBuffer, EachTruckKeepsOnlyItsLatestLivery) {
    struct Case {
        const char* what;
        Calls calls;
        // Expected lines in Buffer's order. In the first case image 1 removes both chunks of image
        // 0 on view 1001, leaving view 2001's chunk and RimsColor in their places ahead of it. In
        // the overfull case 10 + 10 bytes fill the announced 20, so a third chunk of 10 is refused
        // and the two before it stay.
        Lines kept;
    } cases[] = {
        {"a new picture replaces the old one of the same truck, not another truck's",
         {{"chunk", 1001, Chunk(0, 20, 0, 10)}, {"chunk", 1001, Chunk(0, 20, 10, 10)},
          {"chunk", 2001, Chunk(0, 5, 0, 5)}, {"RimsColor", 1001, {}},
          {"chunk", 1001, Chunk(1, 8, 0, 8)}},
         {"2001 chunk 0", "1001 RimsColor", "1001 chunk 1"}},
        {"the default call replaces the pictures and earlier default calls",
         {{"chunk", 1001, Chunk(4, 20, 0, 10)}, {"RPC_Livery_Default", 1001, {}},
          {"RPC_Livery_Default", 1001, {}}},
         {"1001 RPC_Livery_Default"}},
        {"a picture replaces the default call",
         {{"RPC_Livery_Default", 1001, {}}, {"chunk", 1001, Chunk(1024, 3, 0, 3)}},
         {"1001 chunk 1024"}},
        {"the same id with another length is another picture",
         {{"chunk", 1001, Chunk(2, 20, 0, 10)}, {"chunk", 1001, Chunk(2, 30, 0, 10)}},
         {"1001 chunk 2"}},
        {"a picture may not hold more bytes than it announced",
         {{"chunk", 1001, Chunk(3, 20, 0, 10)}, {"chunk", 1001, Chunk(3, 20, 10, 10)},
          {"chunk", 1001, Chunk(3, 20, 10, 10)}},
         {"refused chunk", "1001 chunk 3", "1001 chunk 3"}},
        {"a call named as the chunks once were is an ordinary call: no picture replaces it",
         {{"RPC_SendMessage", 1001, {}}, {"chunk", 1001, Chunk(5, 8, 0, 8)}, {"RPC_Livery_Default", 1001, {}}},
         {"1001 RPC_SendMessage", "1001 RPC_Livery_Default"}},
        {"malformed chunks are refused",
         {{"chunk", 1001, std::vector<uint8_t>(14, 0)}, {"chunk", 1001, Chunk(1, 20, 0, 10, 1002)},
          {"chunk", 1001, Chunk(1, 0, 0, 0)}, {"chunk", 1001, Chunk(1, 20, 15, 10)},
          {"chunk", 1001, Chunk(1, 20, -1, 1)}, {"chunk", 1001, Chunk(1, 5 * 1024 * 1024, 0, 1)}},
         {"refused chunk", "refused chunk", "refused chunk", "refused chunk",
          "refused chunk", "refused chunk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Buffer(c.calls), c.kept);
    }
}

}  // namespace
}  // namespace kv::test
