#include "app/kestrovan-loadbots/SignIn.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kv::loadbots {

namespace {

using Clock = std::chrono::steady_clock;

/// One POST; the answer's JSON, or nothing on a failure of any kind.
std::optional<nlohmann::json> Call(httplib::Client& http, const std::string& path, const nlohmann::json& body) {
    auto res = http.Post(path, body.dump(), "application/json");
    if (!res || res->status != 200) return std::nullopt;
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

/// Runs `step` for every account on `threads` threads, each with its own client per server.
StepFigures Timed(std::vector<Account>& accounts, const std::vector<std::string>& urls, int threads,
                  const std::function<bool(httplib::Client&, Account&)>& step) {
    std::atomic<std::size_t> next{0}, failed{0};
    std::vector<std::vector<double>> times(static_cast<std::size_t>(threads));
    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<std::unique_ptr<httplib::Client>> clients;
            for (auto& u : urls) {
                clients.push_back(std::make_unique<httplib::Client>(u));
                clients.back()->set_keep_alive(true);
                clients.back()->set_tcp_nodelay(true);  // a request's header and body go out at once
                clients.back()->set_connection_timeout(5, 0);
                clients.back()->set_read_timeout(10, 0);
            }
            for (std::size_t i; (i = next++) < accounts.size();) {
                auto t0 = Clock::now();
                bool ok = step(*clients[accounts[i].server], accounts[i]);
                times[static_cast<std::size_t>(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!ok) ++failed;
            }
        });
    for (auto& w : workers) w.join();
    StepFigures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& v : times) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    f.failed = failed;
    f.done = accounts.size() - f.failed;
    if (!all.empty()) {
        f.p50Ms = all[all.size() / 2];
        f.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return f;
}

}  // namespace

SignInFigures SignIn(std::vector<Account>& accounts, const std::vector<std::string>& urls, int threads) {
    SignInFigures f;
    auto login = [](httplib::Client& http, Account& a) {
        auto j = Call(http, "/account/login", {{"device_id", a.device}, {"create_account", true}});
        if (!j || !j->contains("session_ticket") || !(*j)["session_ticket"].is_string()) return false;
        a.ticket = (*j)["session_ticket"].get<std::string>();
        return true;
    };
    f.created = Timed(accounts, urls, threads, login);
    f.named = Timed(accounts, urls, threads, [](httplib::Client& http, Account& a) {
        auto j = Call(http, "/account/display-name", {{"session_ticket", a.ticket}, {"display_name", a.name}});
        if (!j || !j->contains("session_ticket") || !(*j)["session_ticket"].is_string()) return false;
        a.ticket = (*j)["session_ticket"].get<std::string>();
        return true;
    });
    // A returning player's sign-in: the account is found, a fresh ticket carries its name.
    f.returning = Timed(accounts, urls, threads, login);
    return f;
}

}  // namespace kv::loadbots
