// kestrovan-server: the game's server. `run` serves the remote configuration, push messages,
// analytics intake and the content set over HTTP until SIGINT or SIGTERM; `message` posts a push
// message to a running server as its operator.
#include "server/http/EmbeddedServer.h"
#include "server/http/HttpService.h"

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <iostream>

namespace {

volatile std::sig_atomic_t g_stop = 0;

kv::server::ServerLogSink MakeLog(const std::filesystem::path& logFile) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
    try {
        sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFile.string()));
    } catch (const spdlog::spdlog_ex& e) {
        std::cerr << "kestrovan-server: no log file: " << e.what() << "\n";
    }
    auto logger = std::make_shared<spdlog::logger>("server", sinks.begin(), sinks.end());
    logger->flush_on(spdlog::level::info);
    return [logger](kv::server::ServerLogLevel level, const std::string& text) {
        using L = kv::server::ServerLogLevel;
        logger->log(level == L::Error ? spdlog::level::err : level == L::Warning ? spdlog::level::warn
                                                                                 : spdlog::level::info,
                    text);
    };
}

int Run(const std::string& config) {
    std::filesystem::path file(config);
    auto log = MakeLog(file.parent_path().empty() ? "server.log" : file.parent_path() / "server.log");
    kv::server::ServerSettings settings;
    if (!kv::server::ServerSettings::Load(file, settings, log)) return 1;
    kv::server::HttpService service(log);
    if (!service.Start(settings)) return 1;
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    log(kv::server::ServerLogLevel::Info, "[Server] Stopping");
    service.Stop();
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
    if (!res) {
        std::cerr << "kestrovan-server: cannot reach " << server << ": " << httplib::to_string(res.error()) << "\n";
        return 1;
    }
    std::cout << res->body << "\n";
    return res->status == 200 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"kestrovan-server: remote configuration, push messages, analytics and content for Kestrovan"};
    cli.require_subcommand(1);
    std::string config = "server.json";
    auto* run = cli.add_subcommand("run", "Serve until SIGINT or SIGTERM");
    run->add_option("--config", config, "The settings file (made with defaults when absent)");
    auto* message = cli.add_subcommand("message", "Post a push message to the running games");
    std::string server, title, description, icon, url;
    message->add_option("--config", config, "The server's settings file (for its address and operator token)");
    message->add_option("--server", server, "The server's address (default: the one the settings name)");
    message->add_option("--title", title, "The popup's title");
    message->add_option("--description", description, "The popup's text");
    message->add_option("--icon", icon, "Address of the popup's picture");
    message->add_option("--url", url, "Address the popup's button opens (a message without one shows no popup)");
    CLI11_PARSE(cli, argc, argv);
    if (*run) return Run(config);
    nlohmann::json data = nlohmann::json::object();
    for (auto [key, value] : {std::pair{"title", &title}, {"description", &description}, {"icon", &icon}, {"url", &url}})
        if (!value->empty()) data[key] = *value;
    return Message(config, server, data);
}
