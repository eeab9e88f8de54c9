/*
 * Turns an address the game wants shown into a web page address, and hands it to the desktop's
 * browser when launching is switched on. OpenURL runs the address through Resolve, records and
 * logs the page, and only then considers Launch. The store template, the record, the switch and a
 * separate table of named addresses live in one service of the current engine, so each engine has
 * its own.
 */
#include "engine/core/Engine.h"
#include "platform/log.h"
#include "platform/web.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <regex>
#include <thread>

extern char** environ;

namespace kv {

namespace {

struct PagesState final : EngineService {
    std::string storePage = "https://play.google.com/store/apps/details?id={id}";
    std::vector<std::string> opened;
    std::map<std::string, std::string> pages;
    bool launch = false;
};

PagesState& State() { return Engine::Current().Service<PagesState>(); }

bool Printable(const std::string& url) {
    // Spaces, control characters and bytes outside ASCII fail, whether char is signed or not.
    return !url.empty() && url.size() <= 2048 &&
           std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// The browser gets the address as its one argument: no shell ever sees it.
void Launch(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); rc != 0) {
        Log::Warning("[Web] Cannot start xdg-open to open {}", url);
        return;
    }
    // Waiting on a detached thread reaps the child without holding up the caller.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

std::string WebPages::Resolve(const std::string& url) {
    if (!Printable(url)) return {};
    static const std::regex web("^https?://[^/?#]+([/?#].*)?$", std::regex::icase);
    if (std::regex_match(url, web)) return url;
    static const std::regex store("^market://details\\?id=([A-Za-z0-9_.]+)$");
    std::smatch m;
    if (std::regex_match(url, m, store)) {
        std::string page = State().storePage;
        // Only the first "{id}" is filled: id "a.b" turns "id={id}" into "id=a.b".
        if (auto at = page.find("{id}"); at != std::string::npos) page.replace(at, 4, m[1].str());
        // SetStorePage takes any template unchecked, so the finished page must pass the web test
        // here.
        return std::regex_match(page, web) ? page : std::string{};
    }
    return {};
}

bool WebPages::OpenURL(const std::string& url) {
    std::string page = Resolve(url);
    if (page.empty()) {
        Log::Warning("[Web] Not opened: '{}' is no http, https or store address", url);
        return false;
    }
    State().opened.push_back(page);
    Log::Info("[Web] Opening {}", page);
    if (State().launch) Launch(page);
    return true;
}

void WebPages::SetStorePage(std::string pageTemplate) {
    if (!pageTemplate.empty()) State().storePage = std::move(pageTemplate);
}
const std::vector<std::string>& WebPages::opened() { return State().opened; }
void WebPages::SetPage(const std::string& name, std::string url) { State().pages[name] = std::move(url); }
std::string WebPages::Page(const std::string& name) {
    auto& pages = State().pages;
    auto it = pages.find(name);
    // An unknown name gives an empty string and adds no entry.
    return it == pages.end() ? std::string() : it->second;
}
void WebPages::SetLaunchBrowser(bool launch) { State().launch = launch; }

}  // namespace kv
