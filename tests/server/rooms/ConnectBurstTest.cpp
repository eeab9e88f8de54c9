// A burst of connections at a room server with its default options: many players from several
// machines (127.0.x.y here) connect in the same moment, as after a server restart, and every
// one of them is admitted; none times out in ENet's handshake or waiting for its hello.
#include "tests/support/RoomPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {
namespace {

class ConnectBurstTest : public RoomServerFixture {};

TEST_F(ConnectBurstTest, SevenHundredPlayersFromTwelveMachinesConnectAtOnce) {
    // 64 from each address is what the default limits let one address hold.
    constexpr int kMachines = 12, kPerMachine = 64, kPlayers = kMachines * kPerMachine;
    for (int i = 0; i < kPlayers; ++i)
        AddPlayer("Sopir" + std::to_string(i), {}, "127.0.3." + std::to_string(1 + i % kMachines));
    // The first round of polls sends every connect within a few milliseconds.
    auto settled = [&] {
        return std::all_of(players.begin(), players.end(), [](auto& p) { return p->connected || p->disconnected; });
    };
    ASSERT_TRUE(Pump(settled, 8000));
    auto connected = std::count_if(players.begin(), players.end(), [](auto& p) { return p->connected; });
    EXPECT_EQ(connected, kPlayers) << "players that timed out or were refused: " << kPlayers - connected;
    // The server's own count follows within its next rounds.
    EXPECT_TRUE(Pump([&] { return server->stats().players == static_cast<std::size_t>(kPlayers); }, 2000))
        << server->stats().players << " players on the server";
    EXPECT_EQ(server->stats().pendingHellos, 0u);
    EXPECT_FALSE(ServerLogged("refused"));
    EXPECT_FALSE(ServerLogged("over the connections one address may hold"));
}

class CappedSocketBufferTest : public RoomServerFixture {
protected:
    static server::RoomServerOptions Asking1GiB() {
        server::RoomServerOptions o;
        o.socketBufferBytes = 1u << 30;  // beyond any kernel's usual net.core.rmem_max
        return o;
    }
    CappedSocketBufferTest() : RoomServerFixture(Asking1GiB()) {}
};

TEST_F(CappedSocketBufferTest, AServerWhoseSocketBuffersTheKernelCapsSaysSoAndServes) {
    EXPECT_TRUE(ServerLogged("The UDP socket's receive buffer is"));
    EXPECT_TRUE(ServerLogged("raise net.core.rmem_max"));
    EXPECT_TRUE(ServerLogged("raise net.core.wmem_max"));
    auto& p = AddPlayer("Sopir");
    EXPECT_TRUE(Pump([&] { return p.connected; }));
}

}  // namespace
}  // namespace kv::test
