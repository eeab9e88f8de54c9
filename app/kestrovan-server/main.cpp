// kestrovan-server: the game's own server. One subcommand per job; `run` serves the rooms and
// the HTTP side (remote configuration, push messages, analytics, content) until SIGTERM, and
// logs its figures (connections, rooms, traffic) on SIGUSR1;
// `message` posts a push message to a running server as its operator.
#include "app/version/Version.h"
#include "server/ServerConfig.h"
#include "server/http/EmbeddedServer.h"
#include "server/http/HttpService.h"
#include "server/rooms/RoomServer.h"

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

std::atomic<bool> g_stop{false};
std::atomic<bool> g_figures{false};

void OnSignal(int) { g_stop = true; }
void OnFiguresSignal(int) { g_figures = true; }

// One line an operator (or scripts/room-load) reads the server's state and traffic from.
void LogFigures(spdlog::logger& logger, const kv::server::RoomServerStats& st) {
    logger.info("[Server] Figures: {} connections, {} players, {} rooms; sent {} bytes in {} datagrams, received {} bytes in {} "
                "datagrams; {} packets relayed, {} messages dropped",
                st.peers, st.players, st.rooms, st.bytesSent, st.datagramsSent, st.bytesReceived, st.datagramsReceived,
                st.relayed, st.dropped);
}

std::shared_ptr<spdlog::logger> MakeLogger(const kv::server::ServerConfig& config) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_sink_mt>()};
    // The file sink throws spdlog_ex when the file cannot be opened; Run catches that and exits
    // with 2.
    if (!config.logFile.empty()) sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(config.logFile));
    auto logger = std::make_shared<spdlog::logger>("kestrovan-server", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::from_str(config.logLevel));
    // Lines at info and above are flushed as they are written, so they are in the file even if the
    // process dies right after.
    logger->flush_on(spdlog::level::info);
    return logger;
}

struct RunArgs {
    std::string config;
    std::string httpConfig = "server-http.json";
    std::string bind;
    // A negative port means the option was not given; 0 cannot serve for that, since --port
    // accepts it.
    int port = -1;
};

int Run(const RunArgs& args) {
    kv::server::ServerConfig config;
    config.rooms.bindAddress = "0.0.0.0";
    config.rooms.port = 5056;
    if (!args.config.empty()) {
        std::vector<std::string> problems;
        if (!kv::server::LoadServerConfig(args.config, config, problems)) {
            for (auto& p : problems) spdlog::error("{}", p);
            return 2;
        }
    }
    if (!args.bind.empty()) config.rooms.bindAddress = args.bind;
    if (args.port >= 0) config.rooms.port = static_cast<uint16_t>(args.port);
    std::shared_ptr<spdlog::logger> logger;
    try {
        logger = MakeLogger(config);
    } catch (const spdlog::spdlog_ex& e) {
        spdlog::error("cannot open the log file: {}", e.what());
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    struct sigaction figures {};
    figures.sa_handler = OnFiguresSignal;
    sigaction(SIGUSR1, &figures, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    kv::server::ServerLogSink serverLog = [logger](kv::server::ServerLogLevel level, const std::string& text) {
        using L = kv::server::ServerLogLevel;
        logger->log(level == L::Error ? spdlog::level::err : level == L::Warning ? spdlog::level::warn : spdlog::level::info,
                    text);
    };
    config.rooms.log = serverLog;  // one log for the rooms and the HTTP side
    kv::server::ServerSettings http;
    if (!kv::server::ServerSettings::Load(args.httpConfig, http, serverLog)) return 1;
    // The shared lobby's Redis also counts the HTTP side's per-address limits, unless the HTTP
    // settings name a Redis of their own.
    if (http.redis.empty() && !config.rooms.registry.redis.empty()) {
        http.redis = config.rooms.registry.redis;
        http.redisPrefix = config.rooms.registry.prefix;
    }
    // The rooms trust the names the account service beside them signs, and only while the
    // ticket is its account's current one. The service outlives the rooms that ask it.
    kv::server::HttpService content(serverLog);
    config.rooms.accountSecret = http.accountSecret;
    config.rooms.currentTicket = [&content](const std::string& token, int64_t now, std::string& why) {
        return content.VerifySession(token, now, why).has_value();
    };
    kv::server::RoomServer rooms(config.rooms);
    std::string error;
    if (!rooms.Start(error)) {
        logger->error("{}", error);
        return 1;
    }
    if (!content.Start(http)) {
        rooms.Stop();
        return 1;
    }
    logger->info("kestrovan-server ready");
    while (!g_stop) {
        rooms.Service(50);
        if (g_figures.exchange(false)) LogFigures(*logger, rooms.stats());
    }
    logger->info("kestrovan-server stopping");
    auto st = rooms.stats();
    LogFigures(*logger, st);
    logger->info("[Server] {} service rounds with work, each from receipt to flush: p50 {:.2f} ms, p99 {:.2f} ms; {} "
                 "packets relayed, {} messages dropped",
                 st.busyRounds, st.busyP50Ms, st.busyP99Ms, st.relayed, st.dropped);
    content.Stop();
    rooms.Stop();
    return 0;
}

int Message(const std::string& config, std::string server, const nlohmann::json& data) {
    auto log = [](kv::server::ServerLogLevel, const std::string& text) { std::cerr << text << "\n"; };
    kv::server::ServerSettings settings;
    if (!kv::server::ServerSettings::Load(config, settings, log)) return 1;
    if (server.empty()) server = kv::server::RecordedEndpoint(config);
    if (server.empty()) server = "http://" + settings.httpBind + ":" + std::to_string(settings.httpPort);
    httplib::Client client(server);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    httplib::Headers headers = {{"Authorization", "Bearer " + settings.operatorToken}};
    auto res = client.Post("/admin/messages", headers, data.dump(), "application/json");
    // Only a request that got no response ends here. An answer with an error status goes on below:
    // its body is printed and the exit status is 1.
    if (!res) {
        std::cerr << "kestrovan-server: cannot reach " << server << ": " << httplib::to_string(res.error()) << "\n";
        return 1;
    }
    std::cout << res->body << "\n";
    return res->status == 200 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kestrovan-server: rooms, remote configuration, push messages, analytics and content for Kestrovan"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kestrovan-server " + std::string(kv::ProductVersion()));
    int rc = 0;

    RunArgs run;
    auto* runCmd = app.add_subcommand("run", "Serve until SIGTERM or SIGINT");
    runCmd->add_option("-c,--config", run.config, "Config file (JSON)")->check(CLI::ExistingFile);
    runCmd->add_option("--bind", run.bind, "Address to serve on (overrides the config)");
    runCmd->add_option("--port", run.port, "UDP port for rooms (overrides the config)")->check(CLI::Range(0, 65535));
    runCmd->add_option("--http-config", run.httpConfig,
                       "Settings of the HTTP side (made with defaults and a new operator token when absent)");
    runCmd->callback([&] { rc = Run(run); });

    std::string messageConfig = "server-http.json", server, title, description, icon, url;
    auto* messageCmd = app.add_subcommand("message", "Post a push message to the running games");
    messageCmd->add_option("--http-config", messageConfig, "The server's HTTP settings (its address and operator token)");
    messageCmd->add_option("--server", server, "The server's address (default: the one the settings name)");
    messageCmd->add_option("--title", title, "The popup's title");
    messageCmd->add_option("--description", description, "The popup's text");
    messageCmd->add_option("--icon", icon, "Address of the popup's picture");
    messageCmd->add_option("--url", url, "Address the popup's button opens (a message without one shows no popup)");
    messageCmd->callback([&] {
        nlohmann::json data = nlohmann::json::object();
        for (auto [key, value] : {std::pair{"title", &title}, {"description", &description}, {"icon", &icon}, {"url", &url}})
            if (!value->empty()) data[key] = *value;
        rc = Message(messageConfig, server, data);
    });

    CLI11_PARSE(app, argc, argv);
    return rc;
}
