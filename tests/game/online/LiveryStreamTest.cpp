// The livery stream's chunks on their own: cutting, the data id, and reassembly of chunks that
// come from the network in any order and shape.
#include "game/online/LiveryStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kv::test {
namespace {

using namespace LiveryStream;
using Result = ChunkAssembler::Result;

// The bytes count up from 7 and wrap after 255, so the pattern repeats each 256 bytes. A chunk
// starts 1400 bytes after its neighbour, and 1400 is no multiple of 256: offset 0 holds 7, offset
// 1400 holds 127. A swapped or misplaced chunk therefore changes the joined picture.
Bytes Picture(std::size_t size) {
    Bytes b(size);
    std::iota(b.begin(), b.end(), uint8_t{7});
    return b;
}

// Reads four bytes, lowest first. The shifts run on uint32_t because a top byte of 0x80 or more
// would otherwise be shifted into the sign bit of an int. The caller makes sure that at + 3 lies
// inside the buffer.
int32_t Int32At(const Bytes& b, std::size_t at) {
    return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                uint32_t{b[at + 3]} << 24);
}

TEST(LiveryChunks, APictureIsCutAtTheChunkSizeWithTheLastCarryingTheRest) {
    struct Case {
        std::size_t length;
        std::vector<int32_t> offsets;
        std::vector<std::size_t> payloads;
    } cases[] = {
        {2800, {0, 1400}, {1400, 1400}},
        {2801, {0, 1400, 2800}, {1400, 1400, 1}},
        {1, {0}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes picture = Picture(c.length);
        auto chunks = Cut(picture, kLabel, 17, /*compressed=*/true, kChunkSize);
        // The loop below indexes offsets and payloads by chunk number, so a wrong count has to end
        // the test here.
        ASSERT_EQ(chunks.size(), c.offsets.size());
        Bytes joined;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const Bytes& k = chunks[i];
            // Stops before the header reads below when a chunk has the wrong size. For 2801 bytes
            // the third chunk is the header plus a single byte at offset 2800.
            ASSERT_EQ(k.size(), kHeaderSize + c.payloads[i]);
            // The header is checked against plain numbers and byte positions, so a change to the
            // layout on the wire fails here even if cutting and reassembly still agree with each
            // other.
            EXPECT_EQ(k[0] | k[1] << 8, 1001);
            EXPECT_EQ(k[2] | k[3] << 8, 17);
            EXPECT_EQ(Int32At(k, 4), static_cast<int32_t>(c.length));
            EXPECT_EQ(Int32At(k, 8), c.offsets[i]);
            EXPECT_EQ(k[12], 1);
            EXPECT_EQ(k[13], 0);
            EXPECT_EQ(k[14], 0);
            joined.insert(joined.end(), k.begin() + kHeaderSize, k.end());
        }
        EXPECT_EQ(joined, picture);
    }
}

// The maximum is itself a valid id: 1023 gives 1024, and only the step after that gives 0. The
// second argument replaces the default maximum.
TEST(LiveryChunks, TheDataIdCountsUpAndWrapsToZeroAfter1024) {
    EXPECT_EQ(NextDataID(0), 1);
    EXPECT_EQ(NextDataID(1023), 1024);
    EXPECT_EQ(NextDataID(1024), 0);
    EXPECT_EQ(NextDataID(7, 7), 0) << "a template's own maxID";
}

// Feeds chunks to a fresh assembler; returns the picture it completed (empty when none) and how
// many chunks it threw something away for.
struct Fed {
    Bytes picture;
    int complete = 0;
    int complaints = 0;
    // One entry per chunk in feeding order, so results[1] is the verdict on the second chunk.
    std::vector<Result> results;
};
// The assembler lives for one call, so no half-built run leaks from one case into the next. The
// reason string is new for each chunk, which makes a non-empty one count for that chunk alone. The
// image is taken as soon as Complete is reported, and a later completion replaces the earlier
// picture.
Fed Feed(const std::vector<Bytes>& chunks) {
    ChunkAssembler assembler;
    Fed fed;
    for (const auto& chunk : chunks) {
        std::string why;
        Result r = assembler.Take(chunk, why);
        fed.results.push_back(r);
        if (!why.empty()) ++fed.complaints;
        if (r == Result::Complete) {
            fed.picture = assembler.TakeImage();
            ++fed.complete;
        }
    }
    return fed;
}

TEST(LiveryChunks, OnlyAWholeRunOfOnePictureCompletes) {
    Bytes a = Picture(3000), b = Picture(2000);
    // The two pictures differ in id and in length: 3000 bytes give chunks of 1400, 1400 and 200,
    // and 2000 bytes give 1400 and 600.
    auto ca = Cut(a, kLabel, 1, false, kChunkSize), cb = Cut(b, kLabel, 2, false, kChunkSize);
    ASSERT_EQ(ca.size(), 3u);
    ASSERT_EQ(cb.size(), 2u);
    // The interleaved case delivers all five chunks of both pictures and still completes neither,
    // because a run has to arrive unbroken. In the repeated case the second ca[1] brings offset
    // 1400 when 2800 is due, and that spoils the run even though ca[2] follows.
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        Bytes completes;  // empty: nothing shown
    } cases[] = {
        {"one picture in order", ca, a},
        {"two pictures interleaved", {ca[0], cb[0], ca[1], cb[1], ca[2]}, {}},
        {"a chunk missing", {ca[0], ca[2]}, {}},
        {"a chunk twice", {ca[0], ca[1], ca[1], ca[2]}, {}},
        {"a picture abandoned for the next one", {ca[0], ca[1], cb[0], cb[1]}, b},
        {"the end of a picture without its start", {ca[1], ca[2]}, {}},
        {"the same picture sent again after it completed", {cb[0], cb[1], cb[0], cb[1]}, b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fed fed = Feed(c.chunks);
        EXPECT_EQ(fed.picture, c.completes);
        // Cases that do complete are not held to zero complaints, since the abandoned one also
        // drops the first picture on its way to the second.
        if (c.completes.empty()) {
            EXPECT_GT(fed.complaints, 0) << "a thrown-away picture is logged";
        }
    }
}

TEST(LiveryChunks, BadHeadersAndSizesBeyondTheBoundsAreRefusedAndLeaveTheRunAlone) {
    Bytes a = Picture(2000);
    auto chunks = Cut(a, kLabel, 3, false, kChunkSize);
    // Each bad chunk is a changed copy of the second chunk (offset 1400, payload 600, length
    // 2000), so the good one stays intact to finish the run.
    auto with = [&](auto change) {
        Bytes k = chunks[1];
        change(k);
        return k;
    };
    auto put32 = [](Bytes& k, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) k[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Ignored is for data too short for a header or with another label; Refused is for a chunk
    // with the right label and an impossible field. Offset 1999 plus the 600 byte payload ends at
    // 2599, past 2000. Offset 0x7FFFFFFF plus 600 would wrap to a negative number in 32-bit signed
    // arithmetic and so pass a plain "end <= length" comparison.
    struct Case {
        const char* what;
        Bytes chunk;
        Result result;
    } cases[] = {
        {"shorter than the header", Bytes(14, 0), Result::Ignored},
        {"another label", with([](Bytes& k) { k[0] = 0xE8; k[1] = 0x04; }), Result::Ignored},
        {"a compression flag of 2", with([](Bytes& k) { k[12] = 2; }), Result::Refused},
        {"a length of 0", with([&](Bytes& k) { put32(k, 4, 0); }), Result::Refused},
        {"a negative length", with([&](Bytes& k) { put32(k, 4, 0x80000000u); }), Result::Refused},
        {"a length over the bound", with([&](Bytes& k) { put32(k, 4, kMaxImageBytes + 1); }), Result::Refused},
        {"a negative offset", with([&](Bytes& k) { put32(k, 8, 0xFFFFFFFFu); }), Result::Refused},
        {"a payload past the length", with([&](Bytes& k) { put32(k, 8, 1999); }), Result::Refused},
        {"an offset that overflows", with([&](Bytes& k) { put32(k, 8, 0x7FFFFFFFu); }), Result::Refused},
        {"a payload over the chunk size", with([](Bytes& k) { k.resize(kHeaderSize + kMaxPayload + 1); }),
         Result::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad chunk sits between the two good halves, so the picture can only complete if the
        // refusal left the collected bytes and the expected offset as they were.
        Fed fed = Feed({chunks[0], c.chunk, chunks[1]});
        EXPECT_EQ(fed.results[1], c.result);
        EXPECT_EQ(fed.picture, a) << "the refused chunk changed nothing: the run goes on";
    }
}

TEST(LiveryCodec, APictureSurvivesTheJpegAndGzipRoundTripAndDamageIsRefused) {
    ImageCodec::Pixels pixels{64, 48, 4, Bytes(64 * 48 * 4)};
    // i / 4 is the pixel and % 64 its column, so the image is a left-to-right ramp from 0 to 252
    // with the same value in all four channels.
    for (std::size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = static_cast<uint8_t>((i / 4) % 64 * 4);
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        Encoded e = Encode(pixels, 40, ImageCodec::ChromaSubsampling::Chroma420, gzip);
        ASSERT_TRUE(e.error.empty()) << e.error;
        // 1F 8B is the gzip signature. A JPEG starts with FF D8, so the plain encoding must not
        // match.
        EXPECT_EQ(e.bytes[0] == 0x1F && e.bytes[1] == 0x8B, gzip);
        std::string why;
        auto back = Decode(e.bytes, gzip, why);
        ASSERT_TRUE(back) << why;
        // Only the dimensions and channels are compared, as JPEG does not give back exact pixel
        // values. Four channels go in and three come out, because the alpha channel is not kept.
        EXPECT_EQ(back->width, 64);
        EXPECT_EQ(back->height, 48);
        EXPECT_EQ(back->channels, 3);
        EXPECT_FALSE(Decode(std::span(e.bytes).first(e.bytes.size() / 2), gzip, why)) << "half a picture";
        EXPECT_FALSE(Decode(e.bytes, !gzip, why)) << "the wrong flag";
    }
    // One pixel wider than the decoder accepts. The cast makes the buffer size a std::size_t
    // product.
    ImageCodec::Pixels huge{kMaxSide + 1, 8, 3, Bytes(static_cast<std::size_t>(kMaxSide + 1) * 8 * 3)};
    Encoded wide = Encode(huge, 40, ImageCodec::ChromaSubsampling::Chroma420, false);
    std::string why;
    EXPECT_FALSE(Decode(wide.bytes, false, why)) << "wider than the bound";
    // Looking for this word tells the size refusal apart from a decoding failure, which would also
    // return nothing.
    EXPECT_NE(why.find("beyond"), std::string::npos) << why;
}

}  // namespace
}  // namespace kv::test
