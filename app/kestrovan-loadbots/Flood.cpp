#include "app/kestrovan-loadbots/Flood.h"

#include "app/kestrovan-loadbots/Bot.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

namespace kv::loadbots {

void Flood(uint16_t port, const std::atomic<bool>& running, FloodCounts& counts) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    constexpr int kJunkClients = 8, kSilent = 32;
    std::vector<std::unique_ptr<Bot>> junk;
    auto addJunk = [&] {
        auto b = std::make_unique<Bot>();
        b->options.nickName = "junk";
        b->Connect(port);
        junk.push_back(std::move(b));
    };
    for (int i = 0; i < kJunkClients; ++i) addJunk();
    ENetHost* silent = enet_host_create(nullptr, kSilent, 2, 0, 0);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;

    uint8_t bytes[1400];
    while (running) {
        // About 2,000 junk datagrams and 400 junk messages a second.
        for (int i = 0; i < 20; ++i) {
            std::size_t n = next() % 1300 + 1;
            for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(next());
            if (udp >= 0 && sendto(udp, bytes, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++counts.datagrams;
        }
        for (auto& b : junk)
            if (b->connected && !b->failed) {
                std::size_t n = next() % 300 + 1;
                Bytes raw(n);
                for (auto& x : raw) x = static_cast<uint8_t>(next());
                b->client->SendRaw(raw, next() % 2 == 0);
                ++counts.junkMessages;
            }
        for (auto& b : junk) b->client->Poll();
        std::size_t before = junk.size();
        std::erase_if(junk, [](auto& b) { return b->failed; });
        counts.cutOff += before - junk.size();
        while (junk.size() < static_cast<std::size_t>(kJunkClients)) addJunk();
        if (silent) {
            std::size_t open = 0;
            for (std::size_t i = 0; i < silent->peerCount; ++i) open += silent->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
            if (open < kSilent && enet_host_connect(silent, &server, 2, 0)) ++counts.silentConnects;
            ENetEvent event;
            while (enet_host_service(silent, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (silent) enet_host_destroy(silent);
    if (udp >= 0) close(udp);
}

}  // namespace kv::loadbots
