#include "server/rooms/ServerCore.h"

#include <chrono>

namespace kv::server {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ServerCore::WallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + clockOffset;
}

namespace {
enet_uint32 PacketFlags(uint8_t channel) { return channel == wire::kChannelReliable ? ENET_PACKET_FLAG_RELIABLE : 0; }
bool Reachable(const Peer& p) { return p.enet && p.state != ConnectionState::Closing; }
}  // namespace

void ServerCore::SendPacket(Peer& p, const std::vector<uint8_t>& bytes, uint8_t channel) {
    if (!Reachable(p)) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(channel));
    if (packet && enet_peer_send(p.enet, channel, packet) != 0) enet_packet_destroy(packet);
}

// One packet for the whole room: ENet counts its holders and frees it once the last has sent it.
// A connection that is closing takes no more (ENet refuses it), and none is in a room anyway.
void ServerCore::ToRoom(Room& room, std::span<const uint8_t> bytes, int except, uint8_t channel) {
    ENetPacket* packet = nullptr;
    for (auto [actor, enet] : room.seats) {
        if (actor == except) continue;
        ++counters.relayed;
        if (!enet) continue;
        if (!packet) packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(channel));
        if (packet) enet_peer_send(enet, channel, packet);
    }
    if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

std::size_t ServerCore::BufferedBytes() const {
    std::size_t n = 0;
    for (const auto& [name, room] : rooms) n += room->bufferBytes;
    return n;
}

}  // namespace kv::server
