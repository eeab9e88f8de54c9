#include "app/kestrovan-loadbots/ServerFigures.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace kv::loadbots {

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return -1;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

uint64_t ResidentBytes(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            uint64_t kib = 0;
            in >> kib;
            return kib * 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

std::optional<uint64_t> SocketDrops(uint16_t port) {
    std::ifstream in("/proc/net/udp");
    std::string line;
    char want[8];
    std::snprintf(want, sizeof want, ":%04X", port);
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string slot, local, field;
        f >> slot >> local;
        if (local.size() < 5 || local.substr(local.size() - 5) != want) continue;
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
        for (int i = 0; i < 10 && f >> field; ++i) {
        }
        uint64_t drops = 0;
        if (f >> drops) return drops;
    }
    return std::nullopt;
}

std::optional<Traffic> AskTraffic(int pid, const std::string& log) {
    std::ifstream probe(log, std::ios::ate);
    if (!probe) return std::nullopt;
    auto from = static_cast<std::streamoff>(probe.tellg());
    if (kill(pid, SIGUSR1) != 0) return std::nullopt;
    static const std::regex figures(
        R"(Figures: .* sent (\d+) bytes in (\d+) datagrams, received (\d+) bytes in (\d+) datagrams)");
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        in.seekg(from);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, figures))
                return Traffic{std::stoull(m[1]), std::stoull(m[2]), std::stoull(m[3]), std::stoull(m[4])};
        }
    }
    return std::nullopt;
}

}  // namespace kv::loadbots
