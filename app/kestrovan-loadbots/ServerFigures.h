#pragma once
// What the load bots read of a kestrovan-server process on this machine: its CPU time and
// memory from /proc, its UDP socket's drops, and the traffic figures it logs on SIGUSR1.
#include <cstdint>
#include <optional>
#include <string>

namespace kv::loadbots {

/// User and system CPU seconds of process `pid` so far; negative when it cannot be read.
double ProcessCpuSeconds(int pid);
/// Resident memory of process `pid` in bytes; 0 when it cannot be read.
uint64_t ResidentBytes(int pid);
/// Datagrams the kernel dropped for the UDP socket bound to `port` (a full receive buffer).
std::optional<uint64_t> SocketDrops(uint16_t port);

struct Traffic {
    uint64_t bytesSent = 0, datagramsSent = 0, bytesReceived = 0, datagramsReceived = 0;
};
/// Asks the server `pid` for its figures (SIGUSR1) and reads the line it appends to `log`;
/// nothing when no line comes within two seconds.
std::optional<Traffic> AskTraffic(int pid, const std::string& log);

}  // namespace kv::loadbots
