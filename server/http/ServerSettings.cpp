/*
 * Turns the JSON settings file into a ServerSettings and back. Load starts from the defaults and
 * replaces them key by key with values that pass their checks; where nothing exists at the path,
 * it makes new secrets and writes a first file. Save writes the fields as a whole to the path Load
 * put in `file`, so a new setting needs a line in both, or the next rewrite drops it.
 */
#include "server/http/ServerSettings.h"

#include "platform/files.h"
#include "server/accounts/SessionToken.h"
#include "server/storage/ServerStorage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>

namespace kv::server {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSettingsBytes = 1u << 20;  // a few KB in practice
// Shared by the default values and by Load, which adds this key to files that lack it, so both
// give the same page.
constexpr const char* kLiveryPageKey = "LiveryPage_URL";
constexpr const char* kLiveryPage = "{base}/content/liveries.html";

// 32 hex digits of 4 bits make 128 bits, and the length passes Load's minimum of 16 characters.
std::string NewToken() {
    std::random_device device;
    std::string token;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += hex[device() % 16];
    return token;
}

}  // namespace

HttpLimits HttpLimits::FromJson(const nlohmann::json& j, const ServerLogSink& log) {
    HttpLimits out;
    // A missing key keeps the default silently; a wrong type or a value outside the inclusive
    // range keeps it with a warning. So "threads": 0 leaves the default in place.
    auto number = [&](const char* key, double& field, double low, double high) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number() && it->get<double>() >= low && it->get<double>() <= high) field = it->get<double>();
        else log(ServerLogLevel::Warning, std::string("[Server] 'http_limits.") + key + "' is out of range; " +
                                              std::to_string(field) + " is kept");
    };
    // Checks through `number` on a copy, which still holds the old value if the new one is
    // refused. A fraction is cut off, so 2.9 becomes 2; the whole-number bounds keep the result in
    // range and within an int.
    auto whole = [&](const char* key, int& field, int low, int high) {
        double value = field;
        number(key, value, low, high);
        field = static_cast<int>(value);
    };
    whole("connections_per_address", out.connectionsPerAddress, 1, 100000);
    whole("max_connections", out.maxConnections, 1, 1000000);
    number("header_seconds", out.headerSeconds, 0.1, 3600);
    number("body_seconds", out.bodySeconds, 0.1, 3600);
    // Zero is out of range for the rates, so it cannot serve as an off switch; the lowest, 0.01 a
    // minute, is one call in 100 minutes.
    number("account_calls_per_minute", out.accountCallsPerMinute, 0.01, 1e9);
    number("account_burst", out.accountBurst, 1, 1e9);
    number("events_per_minute", out.eventsPerMinute, 0.01, 1e9);
    whole("threads", out.threads, 1, 256);
    return out;
}

// The keys must match those in FromJson, or a limit written by Save would fall back to its default
// at the next Load.
nlohmann::json HttpLimits::ToJson() const {
    return {{"connections_per_address", connectionsPerAddress},
            {"max_connections", maxConnections},
            {"header_seconds", headerSeconds},
            {"body_seconds", bodySeconds},
            {"account_calls_per_minute", accountCallsPerMinute},
            {"account_burst", accountBurst},
            {"events_per_minute", eventsPerMinute},
            {"threads", threads}};
}

nlohmann::json ServerSettings::DefaultRemoteConfig() {
    return {
        {"version", "1.0"},
        {"banner", "{base}/content/banner_1.png"},
        {"link", "{base}/"},
        {"TeloletViral1_URL", "{base}/content/TeloletViral1.mp3"},
        {"TeloletViral2_URL", "{base}/content/TeloletViral2.mp3"},
        {"TeloletViral3_URL", "{base}/content/TeloletViral3.mp3"},
        {kLiveryPageKey, kLiveryPage},
    };
}

bool ServerSettings::Load(const fs::path& path, ServerSettings& out, const ServerLogSink& log) {
    // Clears whatever `out` held before. The default paths hang on the settings file's folder, not
    // on the working directory.
    out = ServerSettings{};
    out.file = path;
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    out.contentDir = dir / "content";
    out.database = dir / "server.sqlite";
    // Only a path with nothing at it gets new settings: a file that exists but cannot be read
    // holds the operator's token and the secret every ticket was signed with.
    struct stat entry {};
    // lstat looks at the entry itself, so a link whose target is gone counts as existing and is
    // not replaced. Errors other than ENOENT, such as a denied folder, also go on to the read
    // below.
    if (::lstat(path.c_str(), &entry) != 0 && errno == ENOENT) {
        out.operatorToken = NewToken();
        out.accountSecret = NewAccountSecret();
        out.remoteConfig = DefaultRemoteConfig();
        std::error_code ec;
        // The error is not checked here: without the folder, Save cannot open its temporary file
        // and reports that.
        fs::create_directories(dir, ec);
        if (!out.Save(log)) return false;
        log(ServerLogLevel::Info, "[Server] Wrote the default settings to " + path.string());
        return true;
    }
    FileResult read = ReadRegularFile(path, kMaxSettingsBytes);
    if (!read.ok()) {
        std::string cause = read.status == FileStatus::Missing  ? "is a link to nothing"
                            : read.status == FileStatus::Failed ? "cannot be read: " + read.error
                                                                : read.error;
        log(ServerLogLevel::Error, "[Server] " + path.string() + " " + cause +
                                       "; the file is left as it is and the server does not start");
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, false);
    // Falling back to defaults here would create new secrets and save them over the operator's
    // file, so one stray comma would cost the old ones.
    if (j.is_discarded() || !j.is_object()) {
        log(ServerLogLevel::Error, "[Server] " + path.string() + " is not a JSON object; the file is left as it is");
        return false;
    }
    auto text = [&](const char* key, std::string& field) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    text("http_bind", out.httpBind);
    text("public_url", out.publicUrl);
    text("operator_token", out.operatorToken);
    text("account_secret", out.accountSecret);
    text("account_title_id", out.accountTitleId);
    if (auto it = j.find("session_hours"); it != j.end()) {
        if (it->is_number() && it->get<double>() > 0 && it->get<double>() <= 24 * 365) out.sessionHours = it->get<double>();
        else log(ServerLogLevel::Warning, "[Server] 'session_hours' must be above 0 and at most a year; 1 is kept");
    }
    if (auto it = j.find("http_port"); it != j.end()) {
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 65535) out.httpPort = it->get<int>();
        else log(ServerLogLevel::Warning, "[Server] 'http_port' must be 0 to 65535; " + std::to_string(out.httpPort) + " is kept");
    }
    std::string content, database;
    text("content_dir", content);
    text("database", database);
    text("redis", out.redis);
    text("redis_prefix", out.redisPrefix);
    // Joining with an absolute path gives that path alone: beside /etc/kv/server.json, "media"
    // means /etc/kv/media, while "/srv/media" stays as it is. The database file below follows the
    // same rule.
    if (!content.empty()) out.contentDir = dir / content;
    if (IsPostgresUrl(database)) out.databaseUrl = database;
    else if (!database.empty()) out.database = dir / database;
    if (auto it = j.find("http_limits"); it != j.end() && it->is_object()) out.limits = HttpLimits::FromJson(*it, log);
    // An object in the file replaces the default values whole; apart from the livery page, keys it
    // leaves out are not filled in.
    if (auto it = j.find("remote_config"); it != j.end() && it->is_object()) out.remoteConfig = *it;
    else out.remoteConfig = DefaultRemoteConfig();
    // Settings written before the livery page existed get its default; an empty value is kept.
    if (!out.remoteConfig.contains(kLiveryPageKey)) out.remoteConfig[kLiveryPageKey] = kLiveryPage;
    // The secrets are checked after all other keys are read, because Save writes every field: done
    // earlier, it would put defaults over the operator's later settings.
    if (out.operatorToken.size() < 16) {
        log(ServerLogLevel::Warning, "[Server] No operator token of 16 or more characters in " + path.string() +
                                         "; a new one is written there");
        out.operatorToken = NewToken();
        if (!out.Save(log)) return false;
    }
    if (out.accountSecret.size() < kMinAccountSecret) {
        log(ServerLogLevel::Warning, "[Server] No account secret of 32 or more characters in " + path.string() +
                                         "; a new one is written there (session tickets signed before are void)");
        out.accountSecret = NewAccountSecret();
        // The new secret must be in the file before the server runs with it, or tickets signed now
        // would be void after a restart.
        if (!out.Save(log)) return false;
    }
    return true;
}

// Writes a temporary file beside the real one and renames it over, so a failed write leaves the
// old settings whole. Sharing the folder matters, since a rename cannot cross file systems.
bool ServerSettings::Save(const ServerLogSink& log) const {
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // Worked out on the names alone: a folder we may not look into must not stop the save.
    auto relative = [&dir](const fs::path& p) {
        // Load joins the result with the folder again: from /etc/kv, /etc/kv/content is saved as
        // "content". When no relative form exists, as between an absolute and a relative path, the
        // result is empty and the path is written unchanged.
        fs::path r = p.lexically_relative(dir);
        return (r.empty() ? p : r).string();
    };
    nlohmann::json j = {{"http_bind", httpBind},
                        {"http_port", httpPort},
                        {"public_url", publicUrl},
                        {"content_dir", relative(contentDir)},
                        {"database", databaseUrl.empty() ? relative(database) : databaseUrl},
                        {"operator_token", operatorToken},
                        {"account_secret", accountSecret},
                        {"account_title_id", accountTitleId},
                        {"session_hours", sessionHours},
                        {"http_limits", limits.ToJson()},
                        {"redis", redis},
                        {"redis_prefix", redisPrefix},
                        {"remote_config", remoteConfig}};
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        // Owner-only from the start: the token never sits in a readable file.
        mode_t old = ::umask(077);
        // Opening creates the file with mode 0600 under this mask. The mask belongs to the whole
        // process, so it is put back before anything is written.
        std::ofstream out(temp, std::ios::trunc);
        ::umask(old);
        out << j.dump(2) << "\n";
        if (!out) {
            log(ServerLogLevel::Error, "[Server] Cannot write " + temp.string());
            return false;
        }
    }
    std::error_code ec;
    // The mask shapes newly created files only; a leftover with the same name would keep its old
    // mode, so the mode is set again before the rename.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(temp, file, ec);
    if (ec) {
        log(ServerLogLevel::Error, "[Server] Cannot write " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace kv::server
