/*
 * Settles which server the remote content and the accounts use, and ties it to the engine's run.
 * The constructor needs no engine: it picks the address and leaves its messages in a queue. Attach
 * then hands the address to the services, and BeginFrame moves queued messages to the game's log.
 */
#include "app/console/ServiceStartup.h"

#include "platform/account.h"
#include "platform/remote.h"
#include "platform/web.h"
#include "server/http/EmbeddedServer.h"

#include <regex>

namespace kv {

ServiceStartup::ServiceStartup(const GameConfig& config, const std::filesystem::path& dataDir, bool launchBrowser)
    : config_(config), launchBrowser_(launchBrowser) {
    // Passes a scheme and a host, with a port if wanted and one closing slash; a path, a query or
    // a space makes it fail.
    static const std::regex web("^https?://[^/?#\\s]+/?$", std::regex::icase);
    if (config.ContentServer.empty()) {
        // log_ is declared before embedded_, so it is destroyed after the server that writes to
        // it.
        embedded_ = server::StartEmbeddedServer(dataDir, log_.Sink());
        if (embedded_) serverUrl_ = embedded_->baseUrl();
        else whyNoServer_ = "the game's own server did not start (the [Server] line above says why)";
    } else if (std::regex_match(config.ContentServer, web)) {
        serverUrl_ = config.ContentServer;
        // A plain http address is still used; it only draws the warning, and loopback hosts are
        // spared that.
        static const std::regex plain("^http://(?!127\\.|localhost|\\[::1\\])", std::regex::icase);
        if (std::regex_search(config.ContentServer, plain))
            log_.Sink()(server::ServerLogLevel::Warning,
                        "[Account] config.json: 'ContentServer' is plain http: the sign-in travels unencrypted; "
                        "use https for a server beyond this machine");
    } else {
        log_.Sink()(server::ServerLogLevel::Error,
                    "[Remote] config.json: 'ContentServer' must be an http or https address with no path; "
                    "remote content is off");
    }
}

ServiceStartup::~ServiceStartup() {
    // Attach may never have been called, or the engine may already be gone; otherwise it must not
    // keep a pointer to this object.
    if (engine_ && Engine::Exists()) engine_->RemoveSystem(this);
    if (embedded_) {
        embedded_->Stop();
        if (Engine::Exists()) Account::Configure({});  // the accounts it served are gone with it
    }
}

void ServiceStartup::Attach(Engine& engine) {
    engine_ = &engine;
    engine.AddSystem(this);
    // The services' settings, as the pages below, belong to this engine's run.
    RemoteSettings remote;
    remote.serverUrl = serverUrl_;
    remote.promoPictureUrl = config_.PromoPicture;
    RemoteService::Configure(remote);
    // Accounts live on the same server as the content.
    AccountSettings accounts;
    accounts.serverUrl = serverUrl_;
    accounts.titleId = config_.PlayFabTitleID;
    accounts.whyNone = whyNoServer_;
    Account::Configure(accounts);
    // The pages live in the engine's state, so they are set once it exists.
    WebPages::SetLaunchBrowser(launchBrowser_);
    WebPages::SetStorePage(config_.StorePage);
    const std::pair<const char*, const std::string*> pages[] = {
        {"Instagram", &config_.LinkInstagram}, {"Tiktok", &config_.LinkTiktok}, {"Youtube", &config_.LinkYoutube},
        {"Web", &config_.LinkWeb},             {"More", &config_.LinkMore},     {"MoreInternational", &config_.LinkMoreInternational},
    };
    for (const auto& [name, url] : pages) WebPages::SetPage(name, *url);
    // Brings out what the constructor queued without waiting for the next frame.
    BeginFrame();
}

void ServiceStartup::BeginFrame() {
    log_.Drain([](server::ServerLogLevel level, const std::string& text) {
        switch (level) {
            // The text goes in as an argument, so braces in it are not read as a format.
            case server::ServerLogLevel::Info: Log::Info("{}", text); break;
            case server::ServerLogLevel::Warning: Log::Warning("{}", text); break;
            case server::ServerLogLevel::Error: Log::Error("{}", text); break;
        }
    });
}

}  // namespace kv
