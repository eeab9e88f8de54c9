#include "server/http/HttpService.h"

#include "server/accounts/AccountEndpoints.h"
#include "server/http/DefaultContent.h"
#include "server/http/ServerDatabase.h"

#include <httplib.h>

#include <mutex>
#include <sstream>
#include <thread>

namespace kv::server {

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Compares without stopping at the first difference, so the time taken says nothing.
bool SameToken(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void Json(httplib::Response& res, const nlohmann::json& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

}  // namespace

struct HttpService::Impl {
    ServerLogSink log;
    ServerSettings settings;
    httplib::Server http;
    std::thread thread;
    mutable std::mutex lock;
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<AccountEndpoints> accounts;
    std::string base;

    void Routes();
    void Config(httplib::Response& res);
    void Messages(const httplib::Request& req, httplib::Response& res);
    void AdminMessage(const httplib::Request& req, httplib::Response& res);
    void Analytics(const httplib::Request& req, httplib::Response& res);
};

HttpService::HttpService(ServerLogSink log) : impl_(std::make_unique<Impl>()) { impl_->log = std::move(log); }

HttpService::~HttpService() { Stop(); }

bool HttpService::Start(const ServerSettings& settings) {
    Impl& s = *impl_;
    s.settings = settings;
    if (!EnsureDefaultContent(settings.contentDir, s.log)) return false;
    std::string error;
    s.db = ServerDatabase::Open(settings.database, error);
    if (!s.db) {
        s.log(ServerLogLevel::Error, "[Server] Cannot open " + settings.database.string() + ": " + error);
        return false;
    }
    auto store = AccountStore::Open(settings.database, error);
    if (!store) {
        s.log(ServerLogLevel::Error, "[Server] Cannot keep accounts in " + settings.database.string() + ": " + error);
        return false;
    }
    AccountOptions accounts{settings.accountSecret, settings.accountTitleId,
                            static_cast<int64_t>(settings.sessionHours * 3600.0), ShippedWordList()};
    s.accounts = std::make_unique<AccountEndpoints>(std::move(store), std::move(accounts), s.log);
    s.http.set_payload_max_length(kMaxBody);
    s.http.set_read_timeout(5, 0);
    s.http.set_write_timeout(5, 0);
    // An idle kept-alive connection holds a worker, and stopping waits for the workers.
    s.http.set_keep_alive_timeout(1);
    if (!s.http.set_mount_point("/content", settings.contentDir.string())) {
        s.log(ServerLogLevel::Error, "[Server] Cannot serve " + settings.contentDir.string());
        return false;
    }
    s.Routes();
    if (settings.httpPort == 0) port_ = s.http.bind_to_any_port(settings.httpBind);
    else port_ = s.http.bind_to_port(settings.httpBind, settings.httpPort) ? settings.httpPort : -1;
    if (port_ <= 0) {
        s.log(ServerLogLevel::Error, "[Server] Cannot listen on " + settings.httpBind + ":" +
                                         std::to_string(settings.httpPort));
        port_ = 0;
        return false;
    }
    s.base = settings.publicUrl.empty() ? "http://" + settings.httpBind + ":" + std::to_string(port_) : settings.publicUrl;
    while (!s.base.empty() && s.base.back() == '/') s.base.pop_back();
    s.thread = std::thread([this] { impl_->http.listen_after_bind(); });
    // Until it runs, a stop would not reach the loop: wait for it (briefly) before going on.
    for (int i = 0; i < 2000 && !s.http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.log(ServerLogLevel::Info, "[Server] Accounts, content, remote configuration and messages at " + s.base);
    return true;
}

void HttpService::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->http.stop();
    impl_->thread.join();
}

std::string HttpService::baseUrl() const { return impl_->base; }

const ServerSettings& HttpService::settings() const { return impl_->settings; }

int64_t HttpService::storedEvents() const {
    std::lock_guard guard(impl_->lock);
    return impl_->db ? impl_->db->EventCount() : 0;
}

std::vector<std::string> HttpService::storedEventNames() const {
    std::lock_guard guard(impl_->lock);
    return impl_->db ? impl_->db->EventNames() : std::vector<std::string>{};
}

std::optional<CurrentSession> HttpService::VerifySession(const std::string& token, int64_t nowUnix, std::string& why) const {
    std::lock_guard guard(impl_->lock);
    if (!impl_->accounts) {
        why = "the account service is not running";
        return std::nullopt;
    }
    return VerifyCurrentSession(impl_->accounts->store(), impl_->settings.accountSecret, token, nowUnix, why);
}

int64_t HttpService::PostMessage(const nlohmann::json& data) {
    std::lock_guard guard(impl_->lock);
    return impl_->db ? impl_->db->AddMessage(data) : 0;
}

void HttpService::Impl::Routes() {
    http.Get("/config", [this](const httplib::Request&, httplib::Response& res) { Config(res); });
    http.Get("/messages", [this](const httplib::Request& req, httplib::Response& res) { Messages(req, res); });
    http.Post("/admin/messages", [this](const httplib::Request& req, httplib::Response& res) { AdminMessage(req, res); });
    http.Post("/analytics", [this](const httplib::Request& req, httplib::Response& res) { Analytics(req, res); });
    accounts->Mount(http, lock);
    http.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!doctype html><title>Kestrovan</title><h1>Kestrovan</h1><p>Drive on.</p>", "text/html");
    });
}

void HttpService::Impl::Config(httplib::Response& res) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : settings.remoteConfig.items()) {
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        ReplaceAll(text, "{base}", base);
        values[key] = text;
    }
    Json(res, {{"values", values}});
}

void HttpService::Impl::Messages(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    int64_t latest = db->LatestMessage();
    if (!req.has_param("after")) return Json(res, {{"latest", latest}, {"messages", nlohmann::json::array()}});
    int64_t after = 0;
    try {
        after = std::stoll(req.get_param_value("after"));
    } catch (...) {
        return Json(res, {{"error", "'after' must be a number"}}, 400);
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& m : db->MessagesAfter(after, 50)) list.push_back({{"id", m.id}, {"data", m.data}});
    Json(res, {{"latest", latest}, {"messages", list}});
}

void HttpService::Impl::AdminMessage(const httplib::Request& req, httplib::Response& res) {
    std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0 || !SameToken(auth.substr(7), settings.operatorToken)) {
        log(ServerLogLevel::Warning, "[Server] Refused a message from " + req.remote_addr + ": wrong operator token");
        return Json(res, {{"error", "operator token required"}}, 401);
    }
    auto data = nlohmann::json::parse(req.body, nullptr, false);
    if (data.is_discarded() || !data.is_object() || data.size() > 16)
        return Json(res, {{"error", "a JSON object of at most 16 text values"}}, 400);
    for (const auto& [key, value] : data.items())
        if (!value.is_string() || key.size() > 64 || value.get<std::string>().size() > kMaxMessageField)
            return Json(res, {{"error", "'" + key.substr(0, 64) + "' must be a text of at most 2048 bytes"}}, 400);
    std::lock_guard guard(lock);
    int64_t id = db->AddMessage(data);
    if (id == 0) return Json(res, {{"error", "not stored"}}, 500);
    log(ServerLogLevel::Info, "[Server] Message " + std::to_string(id) + " posted");
    Json(res, {{"id", id}});
}

void HttpService::Impl::Analytics(const httplib::Request& req, httplib::Response& res) {
    std::string device = req.get_header_value("X-Device-Id").substr(0, 64);
    std::istringstream lines(req.body);
    int stored = 0, rejected = 0;
    std::lock_guard guard(lock);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        auto event = line.size() <= kMaxEventLine ? nlohmann::json::parse(line, nullptr, false) : nlohmann::json();
        bool ok = event.is_object() && event.contains("event") && event["event"].is_string() &&
                  !event["event"].get<std::string>().empty() && event["event"].get<std::string>().size() <= 64;
        if (ok && db->AddEvent(device, event["event"].get<std::string>(), event.dump())) ++stored;
        else ++rejected;
    }
    if (rejected > 0)
        log(ServerLogLevel::Warning, "[Server] Analytics from " + req.remote_addr + ": " + std::to_string(rejected) +
                                         " line(s) were not events and are dropped");
    Json(res, {{"stored", stored}, {"rejected", rejected}});
}

}  // namespace kv::server
