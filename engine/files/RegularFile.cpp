/*
 * Reads, replaces and appends to files while refusing anything that is not a regular file, such as
 * a folder, FIFO or device. Failures come back as a FileResult with a status and a short text.
 * Reading, appending and the temporary file of a replacement go through Open, which checks the
 * type on the descriptor it has just opened. Fd closes that descriptor on every return path.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

std::string Cause(int error) { return std::strerror(error); }

// What a non-regular file is, in the words the log uses.
std::string Kind(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

FileResult Fail(FileStatus status, std::string error) { return {status, {}, std::move(error)}; }

// Sole owner of a descriptor, with -1 meaning none; copying is deleted because two owners would
// close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Lets a writer see the error close() can report, which the destructor drops. Setting -1 stops
    // the destructor from closing again.
    int Close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Opens without blocking: O_NONBLOCK makes a FIFO with no peer fail or return at once.
FileResult Open(const std::filesystem::path& path, int flags, Fd& fd) {
    // The mode 0644 counts only when flags include O_CREAT.
    int raw = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (raw < 0) {
        const int error = errno;
        if (error == ENOENT) return Fail(FileStatus::Missing, "does not exist");
        if (error == EISDIR) return Fail(FileStatus::NotRegular, "is a folder, not a file");
        // Opening a FIFO for writing with no reader ends here; opening one for reading succeeds
        // and is caught by the S_ISREG check below.
        if (error == ENXIO) return Fail(FileStatus::NotRegular, "is a FIFO or device, not a file");
        return Fail(FileStatus::Failed, Cause(error));
    }
    // Handed over before the checks, so a refusal below still closes it once the caller's Fd goes.
    fd.Reset(raw);
    struct stat st {};
    if (::fstat(raw, &st) != 0) return Fail(FileStatus::Failed, Cause(errno));
    if (!S_ISREG(st.st_mode)) return Fail(FileStatus::NotRegular, Kind(st.st_mode));
    return {};
}

FileResult WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(FileStatus::Failed, Cause(errno));
        }
        // write() may take only part: if 4 of 10 bytes go out, the loop continues with the other
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

FileResult ProbeRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT) return Fail(FileStatus::Missing, "does not exist");
        return Fail(FileStatus::Failed, Cause(error));
    }
    if (!S_ISREG(st.st_mode)) return Fail(FileStatus::NotRegular, Kind(st.st_mode));
    return {};
}

// Falls back to the same file name under the current data folder: kept "/old/shots/a.png" with
// dataDir "/data" and subfolder "shots" tries "/data/shots/a.png". An empty path means neither is
// a regular file.
std::filesystem::path FindKeptFile(const std::filesystem::path& kept, const std::filesystem::path& dataDir,
                                   const std::filesystem::path& subfolder) {
    if (kept.empty()) return {};
    if (ProbeRegularFile(kept).ok()) return kept;
    if (dataDir.empty() || !kept.has_filename()) return {};
    std::filesystem::path here = dataDir / subfolder / kept.filename();
    return ProbeRegularFile(here).ok() ? here : std::filesystem::path();
}

FileResult ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    Fd fd(-1);
    if (FileResult opened = Open(path, O_RDONLY, fd); !opened.ok()) return opened;
    FileResult result;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(FileStatus::Failed, Cause(errno));
        }
        if (n == 0) break;
        // Checked before appending, so the result never exceeds maxBytes, while a file of exactly
        // that size passes. With a limit of 20000, reads of 16384 and 3617 bytes fail at the
        // second.
        if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return Fail(FileStatus::TooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Only NotRegular stops here; a missing target is normal for a first save.
    if (FileResult there = ProbeRegularFile(path); there.status == FileStatus::NotRegular) return there;
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        Fd fd(-1);
        if (FileResult opened = Open(temp, O_WRONLY | O_CREAT | O_TRUNC, fd); !opened.ok()) {
            opened.error = temp.filename().string() + " " + opened.error;
            if (opened.status == FileStatus::Missing) opened.status = FileStatus::Failed;  // no folder
            return opened;
        }
        FileResult written = WriteAll(fd.get(), bytes);
        // Synced before the rename, so the final name is not given to data still waiting to be
        // written out.
        if (written.ok() && ::fsync(fd.get()) != 0) written = Fail(FileStatus::Failed, Cause(errno));
        // Closes even after a failed write, but keeps the earlier error.
        if (fd.Close() != 0 && written.ok()) written = Fail(FileStatus::Failed, Cause(errno));
        if (!written.ok()) {
            ::unlink(temp.c_str());
            return written;
        }
    }
    // The temporary file sits in the same folder, so rename() swaps it in as one step and readers
    // find either the old content or the new.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because unlink() may overwrite errno.
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(error == EISDIR ? FileStatus::NotRegular : FileStatus::Failed,
                    error == EISDIR ? "is a folder, not a file" : Cause(error));
    }
    return {};
}

// Writes straight into the file, so a failure midway leaves the bytes already appended.
FileResult AppendToRegularFile(const std::filesystem::path& path, std::string_view bytes) {
    Fd fd(-1);
    if (FileResult opened = Open(path, O_WRONLY | O_APPEND | O_CREAT, fd); !opened.ok()) {
        if (opened.status == FileStatus::Missing) opened.status = FileStatus::Failed;  // no folder
        return opened;
    }
    FileResult written = WriteAll(fd.get(), bytes);
    if (fd.Close() != 0 && written.ok()) written = Fail(FileStatus::Failed, Cause(errno));
    return written;
}

}  // namespace kv
