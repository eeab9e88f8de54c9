// The data folder's own files a session reads directly (the banner cache, the downloaded horns,
// the consent answer, the cached remote configuration): kept with the recording so that a replay
// in a fresh folder finds what the session found.
#include "engine/replay/Recording.h"

#include "platform/files.h"
#include "platform/log.h"

#include <algorithm>
#include <fstream>

namespace kv {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDataFileMaxBytes = 4u << 20;
constexpr std::size_t kDataFilesMaxBytes = 16u << 20;

// What the recording keeps elsewhere (config.json, device-id, the preferences) or what is the
// session's own output (its log, its lock, recordings).
bool KeptElsewhere(const std::string& name) {
    static constexpr std::string_view kExact[] = {"config.json", "device-id", "kestrovan.lock"};
    static constexpr std::string_view kPrefixes[] = {"kestrovan.log", "prefs.sqlite"};
    if (std::find(std::begin(kExact), std::end(kExact), name) != std::end(kExact)) return true;
    for (std::string_view p : kPrefixes)
        if (name.starts_with(p)) return true;
    return name.find(".kvrec") != std::string::npos;
}

}  // namespace

bool SafeDataFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::pair<std::string, std::string>> SnapshotDataFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && SafeDataFileName(name) && !KeptElsewhere(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::size_t total = 0;
    for (const std::string& name : names) {
        FileResult read = ReadRegularFile(folder / name, kDataFileMaxBytes);
        if (!read.ok() || total + read.bytes.size() > kDataFilesMaxBytes) {
            Log::Warning("[Replay] The data folder's {} is not kept in the recording ({}): a replay starts without it",
                         name, read.ok() ? "the recording's share for files is full" : "too big or unreadable");
            continue;
        }
        total += read.bytes.size();
        files.emplace_back(name, std::move(read.bytes));
    }
    return files;
}

bool RestoreDataFiles(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files,
                      std::string& error) {
    // Every name is checked before anything is written: a damaged list writes nothing.
    for (const auto& file : files)
        if (!SafeDataFileName(file.first) || KeptElsewhere(file.first)) {
            error = "a kept file has a name that is not a plain file's (" + file.first + ")";
            return false;
        }
    for (const auto& [name, bytes] : files) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            error = "cannot write " + (folder / name).string();
            return false;
        }
    }
    return true;
}

}  // namespace kv
