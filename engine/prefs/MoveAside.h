#pragma once
// Moving a damaged store file out of the way so a fresh one can take its place.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

/// "20261223T091500Z": sorts by time and is safe in a file name on every platform.
std::string UtcStamp(std::chrono::system_clock::time_point when);

/// "<file>.corrupt-<stamp>", or with "-1", "-2"... added when that name, or one of its side
/// files, is already taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& file, std::string_view stamp);

/// Renames the file and its SQLite side files (-wal, -shm, -journal) to `to` plus the same
/// suffix. False, with the reason, if anything that exists could not be moved: then the
/// original path must not be reused, or SQLite would replay a stale journal into a new file.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& to, std::string& error);

}  // namespace kv
