#pragma once
// What the game starts beside the engine: the remote and account services pointed at the configured server,
// or at its own embedded one on loopback when config.json names none; the pages the link buttons
// open. Shared by the game's main() and the tests that run the game as a player launches it.
#include "engine/core/Engine.h"
#include "game/flow/GameConfig.h"
#include "server/http/HttpService.h"
#include "server/http/QueuedLog.h"

#include <filesystem>
#include <memory>

namespace kv {

class ServiceStartup final : public EngineSystem {
public:
    /// Starts the embedded server (when needed); `launchBrowser` false records opened pages
    /// without starting a browser (headless runs).
    ServiceStartup(const GameConfig& config, const std::filesystem::path& dataDir, bool launchBrowser);
    ~ServiceStartup() override;
    ServiceStartup(const ServiceStartup&) = delete;
    ServiceStartup& operator=(const ServiceStartup&) = delete;

    /// Joins the engine's frame (the embedded server's log lines reach the game's log) and points
    /// its services and pages at the server.
    void Attach(Engine& engine);
    void BeginFrame() override;

    /// The embedded server, when the game runs its own.
    server::HttpService* embedded() { return embedded_.get(); }
    const std::string& serverUrl() const { return serverUrl_; }
    /// The secret the embedded server signs session tickets with; empty when accounts are elsewhere.
    std::string accountSecret() const { return embedded_ ? embedded_->settings().accountSecret : std::string(); }

private:
    server::QueuedLog log_;
    std::unique_ptr<server::HttpService> embedded_;
    std::string serverUrl_;
    std::string whyNoServer_;  ///< set when the embedded server failed to start
    Engine* engine_ = nullptr;
    GameConfig config_;
    bool launchBrowser_;
};

}  // namespace kv
