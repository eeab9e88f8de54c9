#pragma once
// A recorded session: what it started from (seed, build, preferences, map, config) and what
// entered it from outside, frame by frame, with a hash of the world every second to check a
// replay against. Stored zlib-compressed in a small binary format of its own.
#include "engine/input/InputTap.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv {

/// The world's hash after one frame: the whole, and one part per root object (and the clock,
/// the random numbers and the preferences), to name what differs.
struct HashMark {
    uint32_t frame = 0;
    uint64_t hash = 0;
    std::vector<std::pair<std::string, uint32_t>> parts;
};

struct Recording {
    static constexpr uint32_t kFormatVersion = 2;  ///< 1 lacks the files and the time zone
    std::string build;    ///< the build that made it (BuildName())
    std::string version;  ///< the game's version
    uint32_t seed = 0;
    int64_t calendarStart = 0;  ///< the wall clock at the start, in system_clock ticks since 1970
    double frameDelta = 1.0 / 60;
    int screenWidth = 0, screenHeight = 0;  ///< the interface's screen at the start
    bool wallClock = false;  ///< the engine's real time followed the recorded steps (a windowed game)
    std::string config;      ///< config.json as the game read it ("" when there was none)
    std::string map;         ///< the --map file's text ("" for the built-in map)
    std::string prefs;       ///< the stored preferences at the start, as JSON
    std::string deviceId;    ///< the device's identifier (the data folder's device-id)
    std::string timeZone;    ///< TZ at the start ("" when it was not set)
    /// The data folder's own files at the start, by name (see SnapshotDataFiles).
    std::vector<std::pair<std::string, std::string>> files;
    /// Where the session ran (its data folder, its server's address) and the placeholder each is
    /// hashed as: the recorded answers name them, the replay runs elsewhere.
    std::vector<std::pair<std::string, std::string>> places;
    std::vector<double> steps;  ///< every frame's time step, frame 1 first
    std::vector<InputEvent> events;
    std::vector<HashMark> hashes;

    /// Compressed bytes; Read gives nullopt and a reason for a file that is not one.
    std::string Write() const;
    static std::optional<Recording> Read(const std::string& bytes, std::string& error);
    bool Save(const std::filesystem::path& path, std::string& error) const;
    static std::optional<Recording> Load(const std::filesystem::path& path, std::string& error);
};

/// This build: the compiler, the build type and the sanitizers, whose floating-point results a
/// replay relies on.
std::string BuildName();

}  // namespace kv

namespace kv {

class PreferenceStore;

/// The stored preferences as a recording keeps them (JSON), and back into a store.
std::string SnapshotPrefs(const PreferenceStore& store);
/// False, and the store as it was, for a snapshot that is not one.
bool RestorePrefs(PreferenceStore& store, const std::string& snapshot);

/// A plain file's name: no folder, no "." or "..".
bool SafeDataFileName(const std::string& name);
/// The data folder's files the game reads directly (the banner cache, downloaded horns, the
/// consent answer), by name, within a size budget (what does not fit is named in the log); not
/// what the recording keeps elsewhere (config.json, device-id, the preferences) nor the log.
std::vector<std::pair<std::string, std::string>> SnapshotDataFiles(const std::filesystem::path& folder);
/// Writes the kept files into `folder`; false and a reason for a name that is not a plain file's.
bool RestoreDataFiles(const std::filesystem::path& folder, const std::vector<std::pair<std::string, std::string>>& files,
                      std::string& error);

}  // namespace kv
