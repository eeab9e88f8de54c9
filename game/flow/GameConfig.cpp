/*
 * Reads the settings file over a record of defaults and hands parts of that record to the
 * advertising and multiplayer services. Two tables pair each JSON key with a member of GameConfig,
 * and both writing the first file and reading a later one walk them, so the two directions stay in
 * agreement. Load checks value by value: a bad entry costs that entry its setting and no more. The
 * ad mode and the immersive switch lie outside the tables and have code of their own in ToJson and
 * Load.
 */
#include "game/flow/GameConfig.h"

#include "platform/files.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace kv {

namespace {

// Only the identifiers and the ad mode are settings; the product facts are the build's own.
struct Setting {
    const char* key;
    // A pointer to member, so one row serves to read the field in ToJson and to set it in Load.
    std::string GameConfig::*field;
};
// A row added here is written to new files and read back with no other change. A key without a row
// is ignored: CompanyName in the file would have no effect.
constexpr Setting kSettings[] = {
    {"PlayFabTitleID", &GameConfig::PlayFabTitleID}, {"PhotonAppID", &GameConfig::PhotonAppID},
    {"AppID", &GameConfig::AppID},                   {"AppOpen", &GameConfig::AppOpen},
    {"Interstitial", &GameConfig::Interstitial},     {"Rewarded", &GameConfig::Rewarded},
    {"RewardedPlay", &GameConfig::RewardedPlay},     {"Immersive", &GameConfig::Immersive},
    {"ImmersivePlay", &GameConfig::ImmersivePlay},   {"TestDeviceID", &GameConfig::TestDeviceID},
    {"ConsentTestDeviceHash", &GameConfig::ConsentTestDeviceHash},
    {"ServerAddress", &GameConfig::ServerAddress}, {"EmbeddedServerBind", &GameConfig::EmbeddedServerBind},
    {"ContentServer", &GameConfig::ContentServer},   {"StorePage", &GameConfig::StorePage},
    {"PromoPicture", &GameConfig::PromoPicture},     {"LinkInstagram", &GameConfig::LinkInstagram},
    {"LinkTiktok", &GameConfig::LinkTiktok},         {"LinkYoutube", &GameConfig::LinkYoutube},
    {"LinkWeb", &GameConfig::LinkWeb},               {"LinkMore", &GameConfig::LinkMore},
    {"LinkMoreInternational", &GameConfig::LinkMoreInternational},
};

// Both bounds are themselves allowed. ServerPort is held as a double so that it fits this table,
// and its range is what lets NetSettings narrow it to 16 bits.
struct NumberSetting {
    const char* key;
    double GameConfig::*field;
    double min, max;
};
constexpr NumberSetting kNumbers[] = {
    {"AdLoadDelay", &GameConfig::AdLoadDelay, 0.0, 3600.0},
    {"AdFillRate", &GameConfig::AdFillRate, 0.0, 1.0},
    {"AdCountdown", &GameConfig::AdCountdown, 0.1, 600.0},
    {"ServerPort", &GameConfig::ServerPort, 0.0, 65535.0},
    {"DayLength", &GameConfig::DayLength, 0.1, 10080.0},
};

nlohmann::json ToJson(const GameConfig& c) {
    nlohmann::json j;
    for (const auto& s : kSettings) j[s.key] = c.*s.field;
    for (const auto& n : kNumbers) j[n.key] = c.*n.field;
    j["CurrentMode"] = static_cast<int>(c.CurrentMode);
    j["UseImmersiveAds"] = c.UseImmersiveAds;
    return j;
}

void WriteDefaults(const std::filesystem::path& path, const GameConfig& c) {
    // The error code keeps create_directories from throwing. It is not looked at, as the result of
    // the write below is what gets reported.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (FileResult written = WriteFileAtomically(path, ToJson(c).dump(2) + "\n"); !written.ok())
        Log::Warning("[GameConfig] Cannot write {}: {}; using the defaults", path.string(), written.error);
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& path) {
    GameConfig config;
    FileResult read = ReadRegularFile(path);
    // A file is created just in this case. Other read failures take the next branch, so a file
    // that exists but cannot be read is not overwritten with defaults.
    if (read.status == FileStatus::Missing) {
        WriteDefaults(path, config);
        return config;
    }
    if (!read.ok()) {
        Log::Error("[GameConfig] {} {}; using the defaults and leaving it as it is", path.string(), read.error);
        return config;
    }
    // With exceptions off, malformed text comes back as a discarded value. Text such as [1, 2]
    // parses well but is no object, hence the second half of the test.
    nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("[GameConfig] {} is not a JSON object; using the defaults and leaving the file as it is",
                   path.string());
        return config;
    }
    for (const auto& s : kSettings) {
        auto it = j.find(s.key);
        // An absent key keeps its default silently, so a file written before a setting was added
        // still loads without warnings.
        if (it == j.end()) continue;
        if (it->is_string()) config.*s.field = it->get<std::string>();
        else Log::Warning("[GameConfig] {}: '{}' must be a string; the default is kept", path.string(), s.key);
    }
    // The type is tested before get<double>, which throws on a value that is not a number. A
    // ServerPort of 70000 fails the upper bound and leaves 5056 in place.
    for (const auto& n : kNumbers) {
        auto it = j.find(n.key);
        if (it == j.end()) continue;
        if (it->is_number() && it->get<double>() >= n.min && it->get<double>() <= n.max)
            config.*n.field = it->get<double>();
        else
            Log::Warning("[GameConfig] {}: '{}' must be a number from {} to {}; the default is kept", path.string(),
                         n.key, n.min, n.max);
    }
    // The unsigned test turns away -1 as well as 2.0, which JSON parsing keeps as a floating-point
    // number.
    if (auto it = j.find("CurrentMode"); it != j.end()) {
        // Compared as the stored width: 4294967298 must not wrap to 2.
        if (it->is_number_unsigned() && it->get<uint64_t>() <= 2)
            config.CurrentMode = static_cast<AdMode>(it->get<uint64_t>());
        else Log::Warning("[GameConfig] {}: 'CurrentMode' must be 0, 1 or 2; NoAds is kept", path.string());
    }
    if (auto it = j.find("UseImmersiveAds"); it != j.end()) {
        if (it->is_boolean()) config.UseImmersiveAds = it->get<bool>();
        else Log::Warning("[GameConfig] {}: 'UseImmersiveAds' must be true or false; the default is kept", path.string());
    }
    return config;
}

AdNetworkSettings GameConfig::AdSettings() const {
    AdNetworkSettings s;
    s.loadDelaySeconds = AdLoadDelay;
    s.fillRate = AdFillRate;
    s.countdownSeconds = AdCountdown;
    // The ids are keyed by the same names as the settings, so a renamed ad unit has to change in
    // both places.
    s.unitIds = {{"AppOpen", AppOpen},     {"Interstitial", Interstitial}, {"Rewarded", Rewarded},
                 {"RewardedPlay", RewardedPlay}, {"Immersive", Immersive},       {"ImmersivePlay", ImmersivePlay}};
    s.testDeviceId = TestDeviceID;
    s.consentTestDeviceHash = ConsentTestDeviceHash;
    return s;
}

NetworkSettings GameConfig::NetSettings() const {
    NetworkSettings s;
    s.serverAddress = ServerAddress;
    // The embedded server takes the same port, so that a second game on this machine finds it.
    s.port = static_cast<uint16_t>(ServerPort);
    s.appId = PhotonAppID;
    // VersionName has no row in the tables, so the file cannot alter the version given to the
    // multiplayer service.
    s.appVersion = VersionName;
    s.embeddedBindAddress = EmbeddedServerBind;
    return s;
}

}  // namespace kv
