#pragma once
// What every part of the room server shares: its options, log, counters and clock, the
// connections and rooms it holds, and the sending of packets to them. The parts (Connections,
// Lobby, RoomMembership, Relay) act on it; MessageTable routes each message to one of them.
#include "server/rooms/PasswordTries.h"
#include "server/rooms/Peer.h"
#include "server/rooms/Room.h"
#include "server/rooms/RoomLog.h"
#include "server/rooms/RoomServer.h"

#include <enet/enet.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv::server {

/// What became of a message: empty when it was handled (or had nothing to do), otherwise why it
/// was refused, which counts as a fault against its sender.
using Verdict = std::string;

double SteadySeconds();

struct ServerCore {
    RoomServerOptions options;
    RoomLog log;
    RoomServerStats counters;
    ENetHost* host = nullptr;
    uint16_t port = 0;
    double clockOffset = 0;
    uint32_t nextPeerId = 1;
    std::map<ENetPeer*, std::unique_ptr<Peer>> peers;
    std::map<std::string, std::unique_ptr<Room>> rooms;

    /// Wrong room passwords from one address, and when it may try again.
    PasswordTries passwordTries;

    double Now() const { return SteadySeconds() + clockOffset; }
    /// Bytes every room's buffer holds together.
    std::size_t BufferedBytes() const;
    /// The clock heartbeats are stamped with: comparable between the servers of a lobby.
    double WallNow() const;
    /// The clock the password tries are stamped with: the wall clock when servers share them.
    double PasswordNow() const { return passwordTries.shared() ? WallNow() : Now(); }

    void SendPacket(Peer& p, const std::vector<uint8_t>& bytes, uint8_t channel = wire::kChannelReliable);
    template <class T>
    void Send(Peer& p, T message) {
        SendPacket(p, wire::Encode(std::move(message)));
    }
    /// To every player of `room` but the actor `except` (0: to all), counted as relayed.
    void ToRoom(Room& room, std::span<const uint8_t> bytes, int except, uint8_t channel = wire::kChannelReliable);
};

}  // namespace kv::server
