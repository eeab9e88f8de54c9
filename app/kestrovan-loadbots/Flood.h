#pragma once
// A junk flood beside the real bots, to compare their latency under it: random datagrams from a
// plain socket, random bytes from clients past their hello (cut off by the server and replaced),
// and ENet connections that never say hello (dropped by the server and made anew).
#include <atomic>
#include <cstdint>

namespace kv::loadbots {

struct FloodCounts {
    std::atomic<uint64_t> datagrams{0}, junkMessages{0}, silentConnects{0}, cutOff{0};
};

/// Floods the server on 127.0.0.1:`port` until `running` clears.
void Flood(uint16_t port, const std::atomic<bool>& running, FloodCounts& counts);

}  // namespace kv::loadbots
