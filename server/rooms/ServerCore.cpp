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

void ServerCore::SendPacket(Peer& p, const std::vector<uint8_t>& bytes, uint8_t channel) {
    if (!p.enet || p.state == ConnectionState::Closing) return;
    enet_uint32 flags = channel == wire::kChannelReliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(p.enet, channel, packet) != 0) enet_packet_destroy(packet);
}

void ServerCore::ToRoom(Room& room, const std::vector<uint8_t>& bytes, int except, uint8_t channel) {
    for (auto& [actor, peer] : room.players)
        if (actor != except) {
            SendPacket(*peer, bytes, channel);
            ++counters.relayed;
        }
}

}  // namespace kv::server
