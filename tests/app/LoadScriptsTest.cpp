// The load scripts as an operator runs them, small: real kestrovan-server processes with their
// default limits, real load bots from several loopback addresses, a real redis-server for the
// servers' shared lobby. Every bot must connect, sign in where asked, find its room (on another
// server too) and stay in it; the figures must be printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace kv::test {
namespace {

std::string RunLoadScript(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = pclose(p);
    return out;
}

bool RedisForLoadScripts() {
    return std::filesystem::exists("/usr/bin/redis-server") || std::filesystem::exists("/usr/local/bin/redis-server");
}

TEST(LoadScripts, EveryBotConnectsFindsItsRoomAndStays) {
    struct Case {
        const char* what;
        const char* script;
        const char* args;
        bool needsRedis;
        std::vector<const char*> lines;  ///< the output must hold each
    } cases[] = {
        {"one server, 60 bots", "room-load", "--rooms 4 --players 15 --seconds 2 --buffered 20 --threads 2", false,
         {"connect burst: 60 of 60 bots connected", "bots still in their rooms: 60 of 60", "server 1: traffic out",
          "memory", "late join with 20 buffered calls: all replayed"}},
        {"two servers, 48 bots signed in", "load-across-servers", "--rooms 3 --players 16 --seconds 2 --threads 2", true,
         {"sign-in, new accounts: 48 in", "sign-in, returning players: 48 in", "connect burst: 48 of 48 bots connected",
          "joined through the shared lobby: 24 bots moved", "bots still in their rooms: 48 of 48", "server 2: traffic out",
          "Redis over the whole run"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRedis && !RedisForLoadScripts()) {
            std::printf("[  SKIPPED ] %s: redis-server is not installed (Debian package redis-server)\n", c.what);
            continue;
        }
        int status = -1;
        std::string out = RunLoadScript(std::string("BIN=") + KESTROVAN_BIN_DIR + " SERVERS=2 SERVER_CPUS=0,1 " + KESTROVAN_SOURCE_DIR +
                                  "/scripts/" + c.script + " " + c.args,
                              status);
        EXPECT_EQ(status, 0) << out;
        for (const char* line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << out;
    }
}

}  // namespace
}  // namespace kv::test
