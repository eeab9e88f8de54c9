// kestrovan-server: the game's own server. One subcommand per job; `run` serves until SIGTERM.
#include "server/ServerConfig.h"
#include "server/rooms/RoomServer.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

std::shared_ptr<spdlog::logger> MakeLogger(const kv::server::ServerConfig& config) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_sink_mt>()};
    if (!config.logFile.empty()) sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(config.logFile));
    auto logger = std::make_shared<spdlog::logger>("kestrovan-server", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::from_str(config.logLevel));
    logger->flush_on(spdlog::level::info);
    return logger;
}

struct RunArgs {
    std::string config;
    std::string bind;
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
    config.rooms.log = [logger](kv::server::LogLevel level, const std::string& text) {
        switch (level) {
            case kv::server::LogLevel::Info: logger->info("{}", text); break;
            case kv::server::LogLevel::Warning: logger->warn("{}", text); break;
            case kv::server::LogLevel::Error: logger->error("{}", text); break;
        }
    };

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    kv::server::RoomServer rooms(config.rooms);
    std::string error;
    if (!rooms.Start(error)) {
        logger->error("{}", error);
        return 1;
    }
    logger->info("kestrovan-server ready");
    while (!g_stop) rooms.Service(50);
    logger->info("kestrovan-server stopping");
    rooms.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kestrovan-server: rooms for Kestrovan"};
    app.require_subcommand(1);
    int rc = 0;

    RunArgs run;
    auto* runCmd = app.add_subcommand("run", "Serve until SIGTERM or SIGINT");
    runCmd->add_option("-c,--config", run.config, "Config file (JSON)")->check(CLI::ExistingFile);
    runCmd->add_option("--bind", run.bind, "Address to serve on (overrides the config)");
    runCmd->add_option("--port", run.port, "UDP port for rooms (overrides the config)")->check(CLI::Range(0, 65535));
    runCmd->callback([&] { rc = Run(run); });

    CLI11_PARSE(app, argc, argv);
    return rc;
}
