// The relay's send path: a stream is read in place and written once, byte for byte as the general
// encoder writes it, and one packet shared by a room's players reaches each of them whole, also
// while players come and go around it.
#include "protocol/Wire.h"
#include "server/rooms/Relay.h"
#include "server/rooms/RelayStreams.h"
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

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

// The writer patches remembered layouts: its bytes stay the general encoder's when shapes
// alternate, more of them than it remembers, and when values fall back to their defaults.
TEST(RelayStreamEncoding, LayoutWriterWritesTheGeneralEncodersBytesWhateverTheShape) {
    server::StreamWriter writer;
    for (int round = 0; round < 3; ++round)
        for (const auto& c : kStreamCases) {
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> data(c.bytes);
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + round);
            int view = c.view + round;
            double when = c.timestamp * (round + 1);
            auto written = writer.Write(view, data, c.sender, when);
            EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), GeneralEncoding(view, data, c.sender, when));
        }
    auto negativeZero = writer.Write(7, {}, 2, -0.0);
    EXPECT_EQ(std::vector<uint8_t>(negativeZero.begin(), negativeZero.end()), GeneralEncoding(7, {}, 2, -0.0));
}

std::vector<uint8_t> ClientPose(int view, uint8_t fill) {
    wire::StreamT m;  // what a client sends: the view and the data, no sender or time
    m.view_id = view;
    m.data.assign(41, fill);
    return wire::Encode(std::move(m));
}

// The reader takes exactly what the full verifier takes, once it remembers the shape too: every
// packet one byte away from a client's pose, every cut of it, and a pose of another layout.
TEST(RelayStreamDecoding, LayoutReaderTakesWhatTheVerifierTakesAndReadsTheSameValues) {
    server::StreamReader reader;
    auto pose = ClientPose(16001, 5);
    ASSERT_NE(reader.Read(pose.data(), pose.size()), nullptr);  // verified, and its shape remembered
    auto sameAsVerifier = [&](const std::vector<uint8_t>& bytes) {
        const wire::Stream* fast = reader.Read(bytes.data(), bytes.size());
        const wire::Stream* full = server::VerifiedStream(bytes.data(), bytes.size());
        ASSERT_EQ(fast != nullptr, full != nullptr);
        if (!fast) return;
        EXPECT_EQ(fast->view_id(), full->view_id());
        EXPECT_EQ(fast->sender(), full->sender());
        EXPECT_EQ(std::bit_cast<uint64_t>(fast->timestamp()), std::bit_cast<uint64_t>(full->timestamp()));
        ASSERT_EQ(fast->data() != nullptr, full->data() != nullptr);
        if (fast->data()) {
            EXPECT_TRUE(std::equal(fast->data()->begin(), fast->data()->end(), full->data()->begin(), full->data()->end()));
        }
    };
    int refused = 0;
    for (std::size_t at = 0; at < pose.size(); ++at)
        for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xff}}) {
            SCOPED_TRACE("byte " + std::to_string(at) + " flipped by " + std::to_string(flip));
            auto bytes = pose;
            bytes[at] ^= flip;
            sameAsVerifier(bytes);
            refused += server::VerifiedStream(bytes.data(), bytes.size()) == nullptr;
        }
    EXPECT_GT(refused, 0) << "some flips break the layout, and the reader must see them";
    for (std::size_t size = 0; size < pose.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size));
        std::vector<uint8_t> cut(pose.begin(), pose.begin() + static_cast<std::ptrdiff_t>(size));
        sameAsVerifier(cut);  // the last few bytes are padding: those cuts are still whole streams
        if (size < pose.size() - 8) {
            EXPECT_EQ(reader.Read(cut.data(), cut.size()), nullptr);
        }
    }
    // Sent with a sender and a time (which the server ignores): another layout, read as well.
    auto stamped = GeneralEncoding(16001, std::vector<uint8_t>(41, 9), 3, 4.5);
    sameAsVerifier(stamped);
    EXPECT_NE(reader.Read(stamped.data(), stamped.size()), nullptr);
    auto other = ClientPose(16002, 6);
    const wire::Stream* read = reader.Read(other.data(), other.size());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->view_id(), 16002);
    EXPECT_EQ(read->data()->Get(40), 6);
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
