#pragma once
// One game per data folder: the first holds an advisory lock on "kestrovan.lock" for as long
// as it runs; a second one started on the same folder sees that and keeps off its files.
#include <filesystem>

namespace kv {

class DataFolderLock {
public:
    /// Tries to take the folder's lock without waiting.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// False when another game holds the folder. A folder where no lock file can be made
    /// (read-only) counts as held by this game: nothing there can be written anyway.
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = true;
};

}  // namespace kv
