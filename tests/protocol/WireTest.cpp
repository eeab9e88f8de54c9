// The room protocol's packets: a livery chunk's frame of its own beside the Envelopes of every
// other message, each read back as it was written, and damaged frames refused with the reason.
#include "protocol/Wire.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace kv::wire {
namespace {

// Steps of 7 wrap at 256 and do not repeat within 256 bytes, so a chunk that comes back shifted or
// cut does not compare equal. Filled(3) gives 0, 7, 14.
std::vector<uint8_t> Filled(std::size_t n, uint8_t first = 0) {
    std::vector<uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i * 7);
    return b;
}

// The chunk is taken by value and moved into the message, so the caller's own copy stays whole for
// comparing with the frame.
std::vector<uint8_t> LiveryFrame(int view, std::vector<uint8_t> chunk) {
    LiveryChunkT m;
    m.view_id = view;
    m.data = std::move(chunk);
    return Encode(std::move(m));
}

TEST(WireLiveryFrame, AChunkTravelsBehindSixBytesAndReadsBackAsItWas) {
    // INT_MAX and -3 show that the view id keeps all 32 bits and its sign; the chunk of 0 bytes
    // leaves a frame that is its header alone, which still has to decode.
    struct Case {
        int view;
        std::size_t chunk;
    } cases[] = {{1001, 1215}, {16999, 15}, {INT_MAX, 100}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("view " + std::to_string(c.view) + ", " + std::to_string(c.chunk) + " bytes");
        auto chunk = Filled(c.chunk, 3);
        auto frame = LiveryFrame(c.view, chunk);
        // Fatal on a wrong size, because the checks below index the header and compare the chunk
        // behind it.
        ASSERT_EQ(frame.size(), kLiveryFrameHeader + c.chunk);
        EXPECT_EQ(frame[0], kLiveryFrameMark);
        EXPECT_EQ(frame[1], kWireVersion);
        // Made unsigned so that a negative id shifts as plain bits, lowest byte first: 1001 is
        // 0x3E9 and travels as E9 03 00 00, while -3 travels as FD FF FF FF.
        auto view = static_cast<uint32_t>(c.view);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(frame[2 + static_cast<std::size_t>(i)], static_cast<uint8_t>(view >> (8 * i)));
        EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), frame.begin() + kLiveryFrameHeader));

        std::string why;
        // Decode hands a livery frame back in the same envelope shape as other messages, with
        // version and body type filled in, so its callers need no second path for chunks.
        auto env = Decode(frame.data(), frame.size(), kMaxClientPacket, why);
        ASSERT_TRUE(env) << why;
        EXPECT_EQ(env->version, kWireVersion);
        ASSERT_EQ(env->body.type, Body::LiveryChunk);
        EXPECT_EQ(env->body.AsLiveryChunk()->view_id, c.view);
        EXPECT_EQ(env->body.AsLiveryChunk()->data, chunk);
    }
}

TEST(WireLiveryFrame, ADamagedFrameIsRefusedAndSaysWhy) {
    auto whole = LiveryFrame(1001, Filled(40));
    auto oldVersion = whole;
    // Byte 1 holds the version; the rest of the frame stays whole, so the version is the one
    // reason left to refuse it.
    oldVersion[1] = static_cast<uint8_t>(kWireVersion - 1);
    // Five bytes hold the mark, the version and three of the view id's four bytes, one short of a
    // header. In the last row the chunk alone is as large as the limit, so the header is what
    // takes the packet over it, and the size reported is that of the whole frame.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::size_t limit;
        std::string why;
    } cases[] = {
        {"the mark alone", {kLiveryFrameMark}, kMaxClientPacket, "a livery frame of 1 bytes, shorter than its header"},
        {"no whole view id", std::vector<uint8_t>(whole.begin(), whole.begin() + 5), kMaxClientPacket,
         "a livery frame of 5 bytes, shorter than its header"},
        {"an older game's", oldVersion, kMaxClientPacket,
         "wire version " + std::to_string(kWireVersion - 1) + ", expected " + std::to_string(kWireVersion)},
        {"over the packet limit", LiveryFrame(1001, Filled(kMaxClientPacket)), kMaxClientPacket,
         "packet of " + std::to_string(kMaxClientPacket + kLiveryFrameHeader) + " bytes, over the " +
             std::to_string(kMaxClientPacket) + " byte limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(Decode(c.bytes.data(), c.bytes.size(), c.limit, why));
        // The full text is compared, so a change of wording in Decode has to be made here too.
        EXPECT_EQ(why, c.why);
    }
}

TEST(WireLiveryFrame, NoEnvelopeBeginsWithTheFramesMark) {
    // An Envelope's first four bytes are its root table's offset, a multiple of 4: never the mark.
    std::vector<std::function<std::vector<uint8_t>()>> messages = {
        [] { return Encode(JoinLobbyT{}); },
        [] {
            HelloT m;
            m.nick = "Budi";
            m.app_version = "1.0";
            return Encode(std::move(m));
        },
        [] {
            RpcT m;
            m.view_id = 1001;
            m.name = "RPC_Livery_Default";
            m.target = Target::OthersBuffered;
            // One argument of each kind: integer, float, bool, string and bytes.
            for (const WireValue& v : {WireValue(int32_t{7}), WireValue(1.5f), WireValue(true), WireValue(std::string("x")),
                                       WireValue(Filled(33))})
                m.args.push_back(ToWire(v));
            return Encode(std::move(m));
        },
        [] {
            StreamT m;
            m.view_id = 2001;
            m.data = Filled(3);
            return Encode(std::move(m));
        },
        [] {
            RoomListT m;
            for (int i = 0; i < 3; ++i) {
                auto e = std::make_unique<RoomEntryT>();
                e->name = "Konvoi " + std::to_string(i);
                m.rooms.push_back(std::move(e));
            }
            return Encode(std::move(m));
        },
        [] {
            KickedT m;
            m.room = "Konvoi";
            m.by = "Sari";
            return Encode(std::move(m));
        },
    };
    // Each packet is built inside the loop, so the trace names the message whose encoding or
    // decoding failed.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        auto packet = messages[i]();
        ASSERT_GE(packet.size(), 8u);
        // The offset is stored lowest byte first, so when it is a multiple of 4 its first byte is
        // one as well.
        EXPECT_EQ(packet[0] % 4, 0);
        EXPECT_NE(packet[0], kLiveryFrameMark);
        std::string why;
        auto env = Decode(packet.data(), packet.size(), kMaxServerPacket, why);
        ASSERT_TRUE(env) << why;
        // The first byte is what tells the two kinds of packet apart, so a message must also
        // decode as something other than a chunk.
        EXPECT_NE(env->body.type, Body::LiveryChunk);
    }
}

}  // namespace
}  // namespace kv::wire
