// The livery chunk message through the real room server on loopback: the owner's chunks reach the
// other players byte for byte, a joiner gets each truck's latest livery in sending order with the
// buffered calls around it, and what is not the sender's, is malformed or is over the buffers'
// budgets is refused with a log line.
#include "protocol/Wire.h"
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

/// A chunk of picture `image` (`length` bytes) at `offset`, carrying `payload` bytes of `fill`.
Bytes PictureChunk(int image, int32_t length, int32_t offset, std::size_t payload, uint8_t fill = 0x5a, uint16_t label = 1001) {
    Bytes c(15 + payload, fill);
    auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) c[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, label, 2);
    put(2, static_cast<uint32_t>(image), 2);
    put(4, static_cast<uint32_t>(length), 4);
    put(8, static_cast<uint32_t>(offset), 4);
    c[12] = c[13] = c[14] = 0;
    return c;
}

server::RoomServerOptions LiveryRoomOptions() {
    server::RoomServerOptions o;
    o.faultLimit = 1000;  // the refusals are the point here
    o.maxBufferedBytesPerPlayer = 12 * 1024;
    return o;
}

class LiveryChunkTest : public RoomServerFixture {
protected:
    LiveryChunkTest() : RoomServerFixture(LiveryRoomOptions()) {}

    /// A and B in room `name`, each with a truck; returns A's view.
    int TwoTrucks(RecordingPlayer& a, RecordingPlayer& b, const std::string& name) {
        CreateAndJoin(a, name);
        Join(b, name);
        int viewA = a.localActor * wire::kViewsPerActor + 1;
        int viewB = b.localActor * wire::kViewsPerActor + 1;
        a.client->Instantiate(viewA, "Truck00", Vector3::zero, Quaternion::identity, 0, 1);
        b.client->Instantiate(viewB, "Truck01", Vector3::zero, Quaternion::identity, 0, 1);
        EXPECT_TRUE(Pump([&] { return a.objects.count(viewB) && b.objects.count(viewA); }));
        return viewA;
    }
    std::vector<std::string> EventsOfAJoiner(const std::string& nick, const std::string& room, std::size_t count) {
        auto& p = Connect(nick);
        Join(p, room);
        EXPECT_TRUE(Pump([&] { return p.events.size() >= count; })) << nick;
        Settle(30);
        return p.events;
    }
};

TEST_F(LiveryChunkTest, TheOwnersChunksReachTheOthersAsTheyAreAndAJoinerGetsTheLatestLiveryInSendingOrder) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    int view = TwoTrucks(a, b, "Cat");
    int viewB = b.localActor * wire::kViewsPerActor + 1;
    std::vector<Bytes> first = {PictureChunk(0, 30, 0, 20, 1), PictureChunk(0, 30, 20, 10, 2)};
    std::vector<Bytes> second = {PictureChunk(1, 25, 0, 20, 3), PictureChunk(1, 25, 20, 5, 4)};
    a.client->Rpc(view, "RPC_Lampu", RpcTarget::AllBuffered, 0, {});
    for (const Bytes& c : first) a.client->LiveryChunk(view, c);
    a.client->Rpc(view, "RimsColor", RpcTarget::OthersBuffered, 0, {std::string("#FF0000")});
    for (const Bytes& c : second) a.client->LiveryChunk(view, c);
    ASSERT_TRUE(Pump([&] { return b.liveryChunks.size() == 4 && b.calls.size() == 2; }));
    Settle(30);
    EXPECT_TRUE(a.liveryChunks.empty()) << "the sender is not sent its own chunks";
    ASSERT_EQ(b.liveryChunks.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.liveryChunks[i].viewID, view);
        EXPECT_EQ(b.liveryChunks[i].chunk, (i < 2 ? first[i] : second[i - 2])) << "chunk " << i;
    }
    std::vector<std::string> seen(b.events.end() - 6, b.events.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"RPC_Lampu", "livery chunk", "livery chunk", "RimsColor", "livery chunk",
                                              "livery chunk"}));

    // Each joiner finds the objects, then the buffered calls and the truck's latest livery in the
    // order they were sent.
    const std::string objects[] = {"instantiate " + std::to_string(view), "instantiate " + std::to_string(viewB)};
    auto expect = [&](std::vector<std::string> rest) {
        rest.insert(rest.begin(), std::begin(objects), std::end(objects));
        return rest;
    };
    EXPECT_EQ(EventsOfAJoiner("C", "Cat", 6), expect({"RPC_Lampu", "RimsColor", "livery chunk", "livery chunk"}));
    auto& c = *players.back();
    ASSERT_EQ(c.liveryChunks.size(), 2u);
    EXPECT_EQ(c.liveryChunks[0].chunk, second[0]);
    EXPECT_EQ(c.liveryChunks[1].chunk, second[1]);

    a.client->Rpc(view, "RPC_Livery_Default", RpcTarget::OthersBuffered, 0, {});
    ASSERT_TRUE(Pump([&] { return b.calls.size() == 3; }));
    EXPECT_EQ(EventsOfAJoiner("D", "Cat", 5), expect({"RPC_Lampu", "RimsColor", "RPC_Livery_Default"}));

    a.client->LiveryChunk(view, PictureChunk(2, 40, 0, 20, 5));
    ASSERT_TRUE(Pump([&] { return b.liveryChunks.size() == 5; }));
    EXPECT_EQ(EventsOfAJoiner("E", "Cat", 5), expect({"RPC_Lampu", "RimsColor", "livery chunk"}));
}

TEST_F(LiveryChunkTest, AChunkNotOfTheSendersTruckOrMalformedIsRefusedWithALogLine) {
    auto& a = Connect("A");
    auto& b = Connect("B");
    int view = TwoTrucks(a, b, "Bad");
    int viewB = b.localActor * wire::kViewsPerActor + 1;
    a.client->LiveryChunk(view, PictureChunk(0, 10, 0, 10));  // the whole picture
    ASSERT_TRUE(Pump([&] { return b.liveryChunks.size() == 1; }));
    struct Case {
        const char* what;
        int view;
        Bytes chunk;
        std::string logged;
    } cases[] = {
        {"on another player's truck", viewB, PictureChunk(0, 10, 0, 10),
         "livery chunk on view " + std::to_string(viewB) + ", not the sender's"},
        {"on a scene view", 7, PictureChunk(0, 10, 0, 10), "livery chunk on view 7, not the sender's"},
        {"on a view nobody has", view + 5, PictureChunk(0, 10, 0, 10),
         "livery chunk on view " + std::to_string(view + 5) + ", not the sender's"},
        {"shorter than its header", view, Bytes(14, 0), "a livery chunk without its header"},
        {"of another stream", view, PictureChunk(1, 10, 0, 10, 0, 1002), "a livery chunk without its header"},
        {"past the end of its picture", view, PictureChunk(1, 10, 5, 10), "a livery chunk for bytes 5 to 15 of a picture of 10 bytes"},
        {"more of a picture than it has", view, PictureChunk(0, 10, 0, 10), "livery chunk beyond the size of its picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.client->LiveryChunk(c.view, c.chunk);
        ASSERT_TRUE(Pump([&] { return ServerLogged(c.logged); }));
    }
    // Raw frames the client would never make.
    a.client->SendRaw({wire::kLiveryFrameMark, wire::kWireVersion, 1, 2});
    EXPECT_TRUE(Pump([&] { return ServerLogged("a livery frame of 4 bytes, shorter than its header"); }));
    Settle(30);
    EXPECT_EQ(b.liveryChunks.size(), 1u) << "nothing refused was passed on";
    EXPECT_TRUE(a.connected);

    // A game of the older wire is told so and let go.
    auto& old = AddPlayer("Old");
    ASSERT_TRUE(Pump([&] { return old.connected; }));
    wire::LiveryChunkT m;
    m.view_id = view;
    m.data = PictureChunk(0, 10, 0, 10);
    Bytes frame = wire::Encode(std::move(m));
    frame[1] = static_cast<uint8_t>(wire::kWireVersion - 1);
    old.client->SendRaw(frame);
    EXPECT_TRUE(Pump([&] { return old.disconnected; }));
    EXPECT_EQ(old.cause, DisconnectCause::VersionMismatch);
}

TEST_F(LiveryChunkTest, ChunksCountAgainstTheBuffersBudgetsAndGoWithTheirSender) {
    std::size_t start = server->stats().bufferedBytes;
    auto& a = Connect("A");
    auto& b = Connect("B");
    int view = TwoTrucks(a, b, "Budget");
    // A picture of 20 chunks of 1,000 bytes: more than the player's 12 KiB.
    for (int i = 0; i < 20; ++i) a.client->LiveryChunk(view, PictureChunk(0, 20000, i * 1000, 1000));
    ASSERT_TRUE(Pump([&] { return ServerLogged("buffered call refused: the sender's 12288 bytes are used"); }));
    Settle(50);
    std::size_t kept = b.liveryChunks.size();
    EXPECT_GE(kept, 10u);
    EXPECT_LT(kept, 12u);
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(b.liveryChunks[i].chunk, PictureChunk(0, 20000, static_cast<int>(i) * 1000, 1000));
    std::size_t frame = wire::kLiveryFrameHeader + 15 + 1000;
    EXPECT_GE(server->stats().bufferedBytes - start, kept * frame) << "the kept chunks are counted whole";
    EXPECT_LE(server->stats().bufferedBytes - start, 2 * 12u * 1024);

    // A new picture makes room: the old one's chunks go first.
    a.client->LiveryChunk(view, PictureChunk(1, 1000, 0, 1000));
    ASSERT_TRUE(Pump([&] { return b.liveryChunks.size() == kept + 1; }));
    a.client->LeaveRoom();
    b.client->LeaveRoom();
    EXPECT_TRUE(Pump([&] { return server->stats().rooms == 0; }));
    EXPECT_EQ(server->stats().bufferedBytes, start);
}

}  // namespace
}  // namespace kv::test
