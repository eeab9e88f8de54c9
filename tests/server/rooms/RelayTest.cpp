// The relay's send path: a stream is read in place and written once, byte for byte as the general
// encoder writes it, and one packet shared by a room's players reaches each of them whole, also
// while players come and go around it.
#include "protocol/Wire.h"
#include "server/rooms/Relay.h"
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

std::vector<uint8_t> GeneralEncoding(int view, const std::vector<uint8_t>& data, int sender, double timestamp) {
    wire::StreamT m;
    m.view_id = view;
    m.data = data;
    m.sender = sender;
    m.timestamp = timestamp;
    return wire::Encode(std::move(m));
}

struct StreamCase {
    const char* what;
    int view;
    std::size_t bytes;
    int sender;
    double timestamp;
};

const StreamCase kStreamCases[] = {
    {"a truck's pose", 16001, 41, 16, 81234.5678},
    {"no data", 1001, 0, 1, 1.0},
    {"one byte", 1001, 1, 1, 0.25},
    {"defaults everywhere", 0, 0, 0, 0.0},
    {"a scene view from the master", 5, 8, 3, 1.7e9},
    {"a large stream", 2001, 1200, 2, 3.0},
};

TEST(RelayStreamEncoding, WritesTheGeneralEncodersBytesAndReadsThemBackInPlace) {
    flatbuffers::FlatBufferBuilder fbb(64);  // small: later cases make it grow and clear it
    for (const auto& c : kStreamCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data(c.bytes);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        auto general = GeneralEncoding(c.view, data, c.sender, c.timestamp);
        auto fast = server::EncodeStream(fbb, c.view, data, c.sender, c.timestamp);
        EXPECT_EQ(std::vector<uint8_t>(fast.begin(), fast.end()), general);

        const wire::Stream* read = server::VerifiedStream(general.data(), general.size());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->view_id(), c.view);
        EXPECT_EQ(read->sender(), c.sender);
        EXPECT_EQ(read->timestamp(), c.timestamp);
        std::vector<uint8_t> back;
        if (read->data()) back.assign(read->data()->begin(), read->data()->end());
        EXPECT_EQ(back, data);
    }
}

TEST(RelayStreamEncoding, ReadsInPlaceOnlyWhatTheDecoderWouldTakeAsAStream) {
    auto pose = GeneralEncoding(1001, std::vector<uint8_t>(41, 3), 0, 0);
    auto call = wire::Encode(wire::RpcT{});
    std::vector<uint8_t> cut(pose.begin(), pose.begin() + static_cast<std::ptrdiff_t>(pose.size() / 2));
    std::vector<uint8_t> flipped = pose;
    flipped[0] ^= 0xff;
    flatbuffers::FlatBufferBuilder other;
    auto body = wire::CreateStream(other, 1001);
    other.Finish(wire::CreateEnvelope(other, wire::kWireVersion + 1, wire::Body::Stream, body.Union()), wire::EnvelopeIdentifier());
    std::vector<uint8_t> nextVersion(other.GetBufferPointer(), other.GetBufferPointer() + other.GetSize());
    std::vector<uint8_t> oversized = GeneralEncoding(1001, std::vector<uint8_t>(wire::kMaxClientPacket, 1), 0, 0);

    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
    } refused[] = {
        {"a remote call", &call},         {"half a stream", &cut},
        {"a broken offset", &flipped},    {"another wire version", &nextVersion},
        {"over a client's packet size", &oversized},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(server::VerifiedStream(c.bytes->data(), c.bytes->size()), nullptr);
    }
    EXPECT_EQ(server::VerifiedStream(nullptr, 0), nullptr);
    EXPECT_NE(server::VerifiedStream(pose.data(), pose.size()), nullptr);
}

using RoomRelay = RoomServerFixture;

// One packet goes to every other player of the room; players who leave, vanish or come around
// it neither lose it for the rest nor get it afterwards.
TEST_F(RoomRelay, OneSharedPacketReachesEveryOtherPlayerWholeWhilePlayersComeAndGo) {
    auto& driver = Connect("Driver");
    CreateAndJoin(driver, "Convoy");
    std::vector<RecordingPlayer*> others;
    for (int i = 0; i < 5; ++i) {
        others.push_back(&Connect("Rider" + std::to_string(i)));
        Join(*others.back(), "Convoy");
    }
    int view = driver.localActor * wire::kViewsPerActor + 1;
    driver.client->Instantiate(view, "Truck00", Vector3::zero, Quaternion::identity, 0, 1);
    ASSERT_TRUE(Pump([&] { return std::all_of(others.begin(), others.end(), [&](auto* o) { return o->objects.count(view) > 0; }); }));

    Bytes pose(41);
    for (std::size_t i = 0; i < pose.size(); ++i) pose[i] = static_cast<uint8_t>(200 - i);
    auto everyoneHas = [&](int n, const std::vector<RecordingPlayer*>& who) {
        return std::all_of(who.begin(), who.end(), [&](auto* o) { return o->streams >= n; });
    };
    driver.client->Stream(view, pose);
    ASSERT_TRUE(Pump([&] { return everyoneHas(1, others); }));
    for (auto* o : others) {
        EXPECT_EQ(o->lastStream, pose);
        EXPECT_EQ(o->lastStreamSender, driver.localActor);
        EXPECT_EQ(o->lastStreamView, view);
    }
    EXPECT_EQ(driver.streams, 0) << "the sender never gets its own stream back";

    // One rider leaves, one vanishes without a word (the server still sends to it until its
    // timeout), a newcomer joins: the rest keep getting every stream whole.
    others[0]->client->LeaveRoom();
    others[1]->client->Vanish();
    auto& late = Connect("Late");
    Join(late, "Convoy");
    ASSERT_TRUE(Pump([&] { return !others[0]->inRoom; }));
    std::vector<RecordingPlayer*> stay(others.begin() + 2, others.end());
    stay.push_back(&late);
    std::vector<int> before;
    for (auto* o : stay) before.push_back(o->streams);
    for (int n = 1; n <= 5; ++n) {
        pose[0] = static_cast<uint8_t>(n);
        driver.client->Stream(view, pose);
        ASSERT_TRUE(Pump([&] {
            for (std::size_t i = 0; i < stay.size(); ++i)
                if (stay[i]->streams < before[i] + n) return false;
            return true;
        }));
        for (auto* o : stay) EXPECT_EQ(o->lastStream, pose);
    }
    for (auto* o : stay) EXPECT_EQ(o->lastStreamSender, driver.localActor);
    EXPECT_EQ(others[0]->streams, 1) << "a leaver gets nothing of the room after it left";
}

}  // namespace
}  // namespace kv::test
