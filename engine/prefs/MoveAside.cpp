/*
 * Finds an unused name next to a damaged store file and renames the file, with its side files, to
 * it. UtcStamp supplies the stamp, FreeAsideName tries names built from it, and MoveAside does the
 * renaming. Existence checks do not follow symbolic links, so a dangling link still counts as
 * present.
 */
#include "engine/prefs/MoveAside.h"

#include <fmt/format.h>

#include <array>
#include <ctime>
#include <system_error>

namespace kv {

namespace {

constexpr std::array<const char*, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path out = file;
    // Appends to the file name itself, where /= would start a new path component: prefs.db becomes
    // prefs.db-wal.
    out += std::string(suffix);
    return out;
}

bool Taken(const std::filesystem::path& name) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return true;
    for (const char* suffix : kSideSuffixes)
        if (std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(name, suffix), ec))) return true;
    return false;
}

}  // namespace

std::string UtcStamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::filesystem::path FreeAsideName(const std::filesystem::path& file, std::string_view stamp) {
    const std::filesystem::path base = WithSuffix(file, fmt::format(".corrupt-{}", stamp));
    if (!Taken(base)) return base;
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = WithSuffix(base, fmt::format("-{}", n));
        if (!Taken(candidate)) return candidate;
    }
}

bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& to, std::string& error) {
    std::error_code ec;
    // The main file goes first, so a failure here leaves everything in place; a later failure
    // leaves it already moved.
    std::filesystem::rename(file, to, ec);
    if (ec) {
        error = fmt::format("cannot rename {} to {}: {}", file.string(), to.string(), ec.message());
        return false;
    }
    for (const char* suffix : kSideSuffixes) {
        const std::filesystem::path side = WithSuffix(file, suffix);
        // A missing side file is normal and skipped. Any error it leaves in ec is overwritten by
        // the next call.
        if (!std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
        std::filesystem::rename(side, WithSuffix(to, suffix), ec);
        if (ec) {
            error = fmt::format("cannot rename {}: {}", side.string(), ec.message());
            return false;
        }
    }
    return true;
}

}  // namespace kv
