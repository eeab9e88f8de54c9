// A room client against a hostile server on loopback (raw ENet, speaking the wire protocol):
// a flood of junk, packets of megabytes and hundreds of trucks at NaN poses. What one poll (one
// frame) does is counted, never timed.
#include "protocol/Wire.h"
#include "services/net/RoomClient.h"
#include "tests/support/RoomPlayers.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv::test {
namespace {

struct HostileServer {
    ENetHost* host = nullptr;
    ENetPeer* victim = nullptr;
    HostileServer() {
        enet_initialize();
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        host = enet_host_create(&a, 4, wire::kEnetChannels, 0, 0);
    }
    ~HostileServer() {
        if (host) enet_host_destroy(host);
    }
    uint16_t port() const {
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        return bound.port;
    }
    void Service() {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) victim = e.peer;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }
    void Send(const std::vector<uint8_t>& bytes, bool reliable = true) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (enet_peer_send(victim, reliable ? wire::kChannelReliable : wire::kChannelStream, p) != 0)
            enet_packet_destroy(p);
    }
    void Truck(int view, float x, int owner = 2) {
        wire::InstantiateT m;
        m.view_id = view;
        m.template_name = "Truk";
        m.position = std::make_unique<wire::Vec3>(x, 0.0f, 0.0f);
        m.rotation = std::make_unique<wire::Quat>(0.0f, 0.0f, 0.0f, 1.0f);
        m.view_count = 1;
        m.owner = owner;
        Send(wire::Encode(std::move(m)));
    }
    void Destroy(int view) {
        wire::DestroyT m;
        m.view_id = view;
        Send(wire::Encode(std::move(m)));
    }
    void Left(int actor) {
        wire::PlayerLeftT m;
        m.actor = actor;
        Send(wire::Encode(std::move(m)));
    }
};

/// A client connected to `evil`.
bool Reached(HostileServer& evil, RecordingPlayer& player) {
    for (int i = 0; i < 2000 && !evil.victim; ++i) {
        evil.Service();
        player.client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return evil.victim != nullptr;
}

TEST(HostileServer, AFloodAndNaNTrucksNeverMakeOnePollDoMoreThanItsBudget) {
    HostileServer evil;
    ASSERT_NE(evil.host, nullptr);
    RecordingPlayer player(evil.port(), "Korban");
    for (int i = 0; i < 2000 && !evil.victim; ++i) {
        evil.Service();
        player.client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(evil.victim, nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 3000; ++i) evil.Send(std::vector<uint8_t>(64, static_cast<uint8_t>(i)));  // junk
    // ENet refuses a packet over the largest message before buffering it (on the reliable
    // channel that would hold up everything after it, so these come on the stream channel).
    for (std::size_t mib : {1, 4, 8}) evil.Send(std::vector<uint8_t>(mib << 20, 0x5a), false);
    for (int i = 0; i < 300; ++i) evil.Truck(2000 + i, nan);
    for (int i = 0; i < 300; ++i) evil.Truck(3000 + i, static_cast<float>(i), 10 + i / 4);  // each owner within its limit

    RoomClientOptions defaults;
    int polls = 0, mostMessages = 0, mostInstantiations = 0;
    std::size_t mostBytes = 0;
    for (; polls < 20000 && player.objects.size() < 300; ++polls) {
        evil.Service();
        player.client->Poll();
        const PollWork& w = player.client->lastPoll();
        mostMessages = std::max(mostMessages, w.messages);
        mostInstantiations = std::max(mostInstantiations, w.instantiations);
        mostBytes = std::max(mostBytes, w.bytes);
        if (w.messages == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(player.objects.size(), 300u) << "the finite trucks all arrive, over several frames; disconnected " << player.disconnected << " polls " << polls << " most " << mostMessages;
    for (auto& [view, obj] : player.objects) EXPECT_GE(view, 3000) << "a truck at a NaN pose was built";
    EXPECT_LE(mostMessages, defaults.workPerPoll);
    EXPECT_LE(mostInstantiations, defaults.workPerPoll / defaults.instantiateCost + 1);
    EXPECT_LE(mostBytes, defaults.bytesPerPoll + wire::kMaxServerPacket) << "no megabyte packet was read";
}

TEST(HostileServer, OnePlayersFleetIsCutToThePerPlayerLimitAndGoneObjectsMakeRoom) {
    HostileServer evil;
    ASSERT_NE(evil.host, nullptr);
    RecordingPlayer player(evil.port(), "Korban");
    ASSERT_TRUE(Reached(evil, player));
    auto ownedBy = [&](int owner) {
        std::size_t n = 0;
        for (auto& [view, obj] : player.objects) n += obj.owner == owner;
        return n;
    };
    int refused = 0;
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            evil.Service();
            player.client->Poll();
            refused += player.client->lastPoll().objectsRefused;
            if (player.client->lastPoll().messages == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    const std::size_t limit = RoomClientOptions{}.objectsPerOwner;
    ASSERT_EQ(limit, 4u) << "the room server's objects per player";

    for (int i = 0; i < 300; ++i) evil.Truck(2000 + i, static_cast<float>(i), 2);
    for (int i = 0; i < 3; ++i) evil.Truck(3000 + i, static_cast<float>(i), 3);
    EXPECT_TRUE(pumpUntil([&] { return refused + static_cast<int>(player.objects.size()) >= 303; }));
    EXPECT_EQ(ownedBy(2), limit) << "the first four of the fleet are built";
    EXPECT_EQ(ownedBy(3), 3u) << "another player's stay within the limit";
    EXPECT_EQ(refused, 296);
    for (int view = 2000; view < 2000 + static_cast<int>(limit); ++view) EXPECT_EQ(player.objects.count(view), 1u) << view;

    // A destroyed object makes room for one more of its owner.
    evil.Destroy(2001);
    evil.Truck(2500, 0.0f, 2);
    evil.Truck(2501, 0.0f, 2);
    EXPECT_TRUE(pumpUntil([&] { return player.objects.count(2500) > 0 && refused >= 297; }));
    EXPECT_EQ(player.objects.count(2501), 0u);
    EXPECT_EQ(ownedBy(2), limit);

    // A player who left takes its objects along: its number may come back with a new fleet.
    evil.Left(2);
    for (int i = 0; i < 5; ++i) evil.Truck(4000 + i, 0.0f, 2);
    EXPECT_TRUE(pumpUntil([&] { return player.objects.count(4003) > 0 && refused >= 298; }));
    EXPECT_EQ(player.objects.count(4004), 0u);
    EXPECT_FALSE(player.disconnected) << "refusing is no reason to leave";
}

TEST(HostileServer, StreamValuesThatAreNotFiniteAreNeverGivenOut) {
    NetStream out(true);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    out.SendNext(0.5f);
    out.SendNext(nan);
    out.SendNext(Vector3(1, inf, 3));
    out.SendNext(Quaternion(0, 0, 0, 1));
    NetStream in(out.data().data(), out.data().size());
    float a = 0, b = 7;
    Vector3 pos(9, 9, 9);
    Quaternion rot = Quaternion::identity;
    EXPECT_TRUE(in.ReceiveNext(a));
    EXPECT_EQ(a, 0.5f);
    EXPECT_FALSE(in.ReceiveNext(b));
    EXPECT_EQ(b, 7.0f) << "the old value stays";
    EXPECT_FALSE(in.ReceiveNext(pos));
    EXPECT_EQ(pos.x, 9.0f);
    EXPECT_TRUE(in.ReceiveNext(rot)) << "what follows a bad value is still read in order";
    EXPECT_EQ(rot.w, 1.0f);
}

}  // namespace
}  // namespace kv::test
