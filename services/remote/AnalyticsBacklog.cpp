/*
 * Reads, shortens and trims a file of newline-separated events without ever holding it whole.
 * ReadBatch collects lines from the front and reports how many file bytes they cover; once these
 * are dealt with, the caller gives that number to DropFront. Trim cuts at a line end too, and both
 * removals go through KeepFrom, which replaces the file by a shorter copy. The functions keep no
 * state between calls, so the byte count must be used on the same file before anything else cuts
 * its front.
 */
#include "services/remote/AnalyticsBacklog.h"

#include "platform/files.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 256u << 10;

// Copies `file` from `offset` on to a temporary file and renames it over `file`.
bool KeepFrom(const fs::path& file, std::uintmax_t offset, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    in.seekg(static_cast<std::streamoff>(offset));
    fs::path temp = file;
    // Lies beside the original, so the rename stays within one directory; the process id keeps two
    // processes from writing the same copy.
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(kChunk);
        // The last read usually comes up short and ends the loop, but gcount still says how much
        // it got, and that is written first.
        while (in && out) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            out.write(buffer.data(), in.gcount());
        }
        out.flush();
        // Reaching the end of the input is the normal way out, so only bad() counts as a read
        // failure.
        if (!out || in.bad()) {
            std::error_code ec;
            fs::remove(temp, ec);
            error = "the shorter copy could not be written";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = ec.message();
        return false;
    }
    return true;
}

}  // namespace

// Only lines that end in a newline count, so a half-written last line stays in the file for a
// later batch. Blank lines add to bytes but not to lines.
AnalyticsBatch AnalyticsBacklog::ReadBatch(const fs::path& file, int maxLines, std::size_t maxBodyBytes) {
    AnalyticsBatch batch;
    if (!ProbeRegularFile(file).ok()) return batch;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::uintmax_t lineBytes = 0;  // the whole line's, also past what `line` keeps
    std::vector<char> buffer(kChunk);
    while (batch.lines < maxLines && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            ++lineBytes;
            if (c != '\n') {
                if (lineBytes <= kMaxLineBytes) line.push_back(c);
                continue;
            }
            // lineBytes includes the newline, hence the + 1: 16384 characters plus newline make
            // 16385 and are kept, one character more is skipped.
            if (lineBytes > kMaxLineBytes + 1) {
                ++batch.skipped;
            } else if (!line.empty()) {
                // Returns before the line is added to bytes, so DropFront leaves it in the file.
                // maxBodyBytes should hold the longest line and its newline, or such a line at the
                // front gives an empty batch each time.
                if (batch.body.size() + line.size() + 1 > maxBodyBytes) return batch;  // it starts the next batch
                batch.body += line;
                batch.body += '\n';
                ++batch.lines;
            }
            batch.bytes += lineBytes;
            line.clear();
            lineBytes = 0;
            if (batch.lines >= maxLines) return batch;
        }
    }
    return batch;
}

bool AnalyticsBacklog::DropFront(const fs::path& file, std::uintmax_t bytes, std::string& error) {
    if (FileResult there = ProbeRegularFile(file); !there.ok()) {
        error = there.error;
        return false;
    }
    return KeepFrom(file, bytes, error);
}

AnalyticsTrim AnalyticsBacklog::Trim(const fs::path& file, std::uintmax_t maxBytes) {
    AnalyticsTrim result;
    if (!ProbeRegularFile(file).ok()) return result;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size <= maxBytes) return result;
    // Cut after the first line end at or past size - maxBytes, counting the events before it.
    std::ifstream in(file, std::ios::binary);
    // With 100 bytes and a limit of 60, from is 40. Line ends at 29 and 45 give a cut at 46: two
    // events go and 54 bytes stay.
    const std::uintmax_t from = size - maxBytes;
    // cut equal to size means no line end found yet; if none turns up, the whole file is dropped.
    std::uintmax_t at = 0, cut = size;
    std::vector<char> buffer(kChunk);
    while (cut == size && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (at + got <= from) {  // wholly dropped: only counted
            result.events += std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\n');
            at += got;
            continue;
        }
        for (std::size_t i = 0; i < got; ++i, ++at) {
            if (buffer[i] != '\n') continue;
            ++result.events;
            if (at >= from) {
                cut = at + 1;
                break;
            }
        }
    }
    in.close();
    result.bytes = cut;
    result.trimmed = KeepFrom(file, cut, result.error);
    return result;
}

}  // namespace kv
