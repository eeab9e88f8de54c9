#pragma once
// Files of the data folder, read and written without ever blocking the game: a folder, a FIFO
// or a device found where a file should be is reported, never opened for reading or waited on.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

enum class FileStatus {
    Ok,
    Missing,     ///< nothing at the path
    NotRegular,  ///< a folder, FIFO, socket or device
    TooLarge,    ///< larger than the reader accepts
    Failed,      ///< it exists but could not be read or written (permissions, I/O, a full disk)
};

struct FileResult {
    FileStatus status = FileStatus::Ok;
    std::string bytes;  ///< what was read
    std::string error;  ///< the cause, for the log ("is a folder", "Permission denied")
    bool ok() const { return status == FileStatus::Ok; }
};

/// Reads a whole regular file of at most `maxBytes`.
[[nodiscard]] FileResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes = 1 << 20);

/// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a reader sees
/// the old file or the new one. Refuses (NotRegular) when something other than a regular file
/// sits at `path`, which is then left as it is.
[[nodiscard]] FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Appends `bytes` to a regular file, creating it when absent.
[[nodiscard]] FileResult AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes);

/// A path kept by an earlier run: itself when a file is there, else the same file name in
/// `dataDir / subfolder` (a data folder moved or given another way since). Empty when neither is.
std::filesystem::path FindKeptFile(const std::filesystem::path& kept, const std::filesystem::path& dataDir,
                                   const std::filesystem::path& subfolder = {});

/// What sits at `path`: Ok for a regular file, Missing, or NotRegular with what it is instead.
FileResult ProbeRegularFile(const std::filesystem::path& path);

}  // namespace kv
