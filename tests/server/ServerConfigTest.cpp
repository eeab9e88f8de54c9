// kestrovan-server's config file: every problem named with its key; good values taken.
#include "server/ServerConfig.h"
#include "server/http/ServerSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

TEST(ServerConfigTest, ValuesAreTakenAndEveryBadKeyIsNamed) {
    auto path = std::filesystem::temp_directory_path() / ("kestrovan-server-config-" + std::to_string(::getpid()) + ".json");
    // For a refused file, `problem` is a part of the first message expected, so a row may give the
    // key alone or the reason with it. The checks for an accepted file are written for the first
    // row's values; another good row would have to carry the same ones.
    struct Case {
        const char* json;
        bool ok;
        const char* problem;
    } cases[] = {
        {R"({"rooms": {"bind": "0.0.0.0", "port": 5056, "maxPeers": 3000, "maxPlayersPerRoom": 16, "socketBufferBytes": 8388608},
             "lobby": {"redis": "127.0.0.1:6379", "staleSeconds": 8}})", true, ""},
        {R"({"rooms": {"port": 70000}})", false, "/rooms/port"},
        {R"({"rooms": {"maxPeers": -1}})", false, "/rooms/maxPeers"},
        {R"({"rooms": {"maxPlayersPerRoom": 0}})", false, "/rooms/maxPlayersPerRoom"},
        {R"({"rooms": {"socketBufferBytes": "4M"}})", false, "/rooms/socketBufferBytes: expected a count of bytes"},
        {R"({"rooms": {"prot": 1}})", false, "/rooms/prot: unknown key"},
        {R"({"log": {"level": "loud"}})", false, "/log/level"},
        {R"({"lobby": {"redis": "127.0.0.1"}})", false, "/lobby/redis"},
        {R"({"lobby": {"heartbeatSeconds": 6}})", false, "/lobby: expected 1 <= heartbeatSeconds < staleSeconds"},
        {R"([1, 2])", false, "not a JSON object"},
        {R"({"rooms": {"limits": {"maxPendingPerAddress": -2}}})", false, "/rooms/limits/maxPendingPerAddress"},
        {R"({"rooms": {"limits": {"helloTimeoutMs": 0}}})", false, "/rooms/limits/helloTimeoutMs"},
        {R"({"rooms": {"limits": {"passwordDelaySeconds": 90}}})", false, "passwordDelaySeconds <= passwordDelayMaxSeconds"},
        {R"({"rooms": {"limits": {"maxPeer": 1}}})", false, "/rooms/limits/maxPeer: unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Opening the file empties it, and the unnamed stream closes at the end of the statement,
        // so the loader sees this row's text complete and nothing of the row before.
        std::ofstream(path) << c.json;
        // A fresh config for each row, so that values taken from one file cannot pass for values
        // of the next.
        server::ServerConfig config;
        std::vector<std::string> problems;
        EXPECT_EQ(server::LoadServerConfig(path.string(), config, problems), c.ok);
        if (c.ok) {
            EXPECT_EQ(config.rooms.maxPeers, 3000u);
            // 8388608 in the file is 8 << 20, or 8 MiB.
            EXPECT_EQ(config.rooms.socketBufferBytes, 8u << 20);
            EXPECT_EQ(config.rooms.bindAddress, "0.0.0.0");
            EXPECT_EQ(config.rooms.registry.redis, "127.0.0.1:6379");
            EXPECT_EQ(config.rooms.registry.staleAfter, 8.0);
        } else {
            // Fatal when empty, because the next line reads the first problem. Later entries are
            // not looked at: the key at fault has to be named first.
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
    std::filesystem::remove(path);
}

TEST(ServerConfigTest, TheRoomLimitsAreTaken) {
    auto path = std::filesystem::temp_directory_path() / ("kestrovan-server-limits-" + std::to_string(::getpid()) + ".json");
    // Zero free password tries is a value the loader takes, unlike the zero helloTimeoutMs and
    // zero maxPlayersPerRoom refused in the table above.
    std::ofstream(path) << R"({"rooms": {"limits": {"helloTimeoutMs": 250, "maxPeersPerAddress": 900,
        "passwordFreeTries": 0, "passwordDelaySeconds": 1, "maxBufferedBytesPerPlayer": 4096, "maxObjectsPerRoom": 8}}})";
    server::ServerConfig config;
    std::vector<std::string> problems;
    // The streamed text is evaluated only when the load is refused, so the first problem is not
    // read after a good load.
    ASSERT_TRUE(server::LoadServerConfig(path.string(), config, problems)) << problems[0];
    // The file counts in milliseconds and the options in seconds: 250 becomes 0.25.
    EXPECT_EQ(config.rooms.helloTimeout, 0.25);
    EXPECT_EQ(config.rooms.maxPeersPerAddress, 900u);
    EXPECT_EQ(config.rooms.passwordFreeTries, 0);
    EXPECT_EQ(config.rooms.passwordDelay, 1.0);
    // Not in the file, so this is the default. It is also why a passwordDelaySeconds of 90 is
    // refused when it stands alone: 90 is more than 60.
    EXPECT_EQ(config.rooms.passwordDelayMax, 60.0);
    EXPECT_EQ(config.rooms.maxBufferedBytesPerPlayer, 4096u);
    EXPECT_EQ(config.rooms.maxObjectsPerRoom, 8u);
    EXPECT_EQ(config.rooms.maxPendingPerAddress, 4u) << "absent keys keep their defaults";
    // These two belong to "rooms" itself, which this file gives nothing but "limits": a partly
    // filled section leaves its other keys as they were.
    EXPECT_EQ(config.rooms.maxPeers, 2048u);
    EXPECT_EQ(config.rooms.socketBufferBytes, 4u << 20);
    std::filesystem::remove(path);
}

// The examples an operator copies list every limit, each at the value the server has without it.
TEST(ServerConfigTest, TheShippedExamplesHoldTheDefaults) {
    // The examples are read from the source tree, not from an installed copy, so the test needs
    // the path the build passes in.
    const std::filesystem::path examples = std::filesystem::path(KESTROVAN_SOURCE_DIR) / "server" / "systemd";
    server::ServerConfig config;
    std::vector<std::string> problems;
    ASSERT_TRUE(server::LoadServerConfig((examples / "server.json").string(), config, problems)) << ::testing::PrintToString(problems);
    // Options nobody has configured, holding the defaults of the code. Changing a default there
    // means changing server.json with it, and a new limit needs its own line below to be compared.
    const server::RoomServerOptions d;
    const auto& r = config.rooms;
    EXPECT_EQ(r.maxPeers, d.maxPeers);
    EXPECT_EQ(r.maxPlayersPerRoom, d.maxPlayersPerRoom);
    EXPECT_EQ(r.socketBufferBytes, d.socketBufferBytes);
    EXPECT_EQ(r.allowGuests, d.allowGuests);
    // Durations are floating point and may pass through a conversion when read, so they are
    // compared within a few units of the last place; counts have to match exactly.
    EXPECT_DOUBLE_EQ(r.helloTimeout, d.helloTimeout);
    EXPECT_EQ(r.maxPendingHellos, d.maxPendingHellos);
    EXPECT_EQ(r.maxPendingPerAddress, d.maxPendingPerAddress);
    EXPECT_EQ(r.maxPeersPerAddress, d.maxPeersPerAddress);
    EXPECT_EQ(r.passwordFreeTries, d.passwordFreeTries);
    EXPECT_DOUBLE_EQ(r.passwordDelay, d.passwordDelay);
    EXPECT_DOUBLE_EQ(r.passwordDelayMax, d.passwordDelayMax);
    EXPECT_EQ(r.maxBufferedBytesPerRoom, d.maxBufferedBytesPerRoom);
    EXPECT_EQ(r.maxBufferedBytesPerPlayer, d.maxBufferedBytesPerPlayer);
    EXPECT_EQ(r.maxBufferedBytesTotal, d.maxBufferedBytesTotal);
    EXPECT_EQ(r.maxObjectsPerPlayer, d.maxObjectsPerPlayer);
    EXPECT_EQ(r.maxObjectsPerRoom, d.maxObjectsPerRoom);

    // The HTTP side writes its token and secret into the file it reads: a copy.
    auto dir = std::filesystem::temp_directory_path() / ("kv-http-example-" + std::to_string(::getpid()));
    // The folder may be left from an earlier run with the same process id, hence a create that
    // accepts an existing folder and a copy that overwrites.
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(examples / "server-http.json", dir / "server-http.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> warnings;
    // Only lines above Info that mention http_limits are collected. Other warnings from loading
    // the example do not fail the test.
    auto log = [&](server::ServerLogLevel level, const std::string& line) {
        if (level != server::ServerLogLevel::Info && line.find("http_limits") != std::string::npos) warnings.push_back(line);
    };
    server::ServerSettings http;
    ASSERT_TRUE(server::ServerSettings::Load(dir / "server-http.json", http, log));
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
    // Comparing the JSON forms covers each limit that ToJson writes, so one added there is checked
    // without a new line here.
    EXPECT_EQ(http.limits.ToJson(), server::HttpLimits{}.ToJson());
    EXPECT_EQ(http.httpBind, server::ServerSettings{}.httpBind);
    EXPECT_DOUBLE_EQ(http.sessionHours, server::ServerSettings{}.sessionHours);
    EXPECT_GE(http.accountSecret.size(), 32u);  // made on the first start, never shipped
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv::test
