/*
 * Sends each log line to as many as three places: coloured stderr, a size-capped file and a
 * bounded list in memory that can be searched by sequence number. Log::Write hands a line to each
 * of them in turn. SetFile closes the current file, moves the logs of earlier runs up one number
 * and then opens the new one; until it succeeds there is no file logger and lines go to the other
 * two. All of this state sits in one Sinks object, built on first use.
 */
#include "platform/log.h"

#include "platform/files.h"

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace kv {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// Sequence numbers go on rising as old lines fall off the front, so a line's number is not its
// index in lines_.
void LogCapture::Append(LogLevel level, std::string text) {
    lines_.push_back({level, std::move(text), next_++});
    if (lines_.size() > kCapacity) lines_.pop_front();
}

// The cursor is a sequence number and is inclusive. Lines already pushed out are simply absent
// from the result.
std::vector<LogLine> LogCapture::Since(std::size_t cursor) const {
    std::vector<LogLine> out;
    for (const auto& line : lines_)
        if (line.sequence >= cursor) out.push_back(line);
    return out;
}

bool LogCapture::Contains(std::string_view fragment, std::size_t since) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.sequence >= since && l.text.find(fragment) != std::string::npos;
    });
}

namespace {

struct Sinks {
    bool echo = true;
    std::shared_ptr<spdlog::logger> stderrLogger = spdlog::stderr_color_mt("kestrovan");
    std::shared_ptr<spdlog::logger> fileLogger;
    LogCapture capture;

    // The colour markers enclose only the level, so the message itself stays uncoloured.
    Sinks() { stderrLogger->set_pattern("%^[%l]%$ %v"); }
};

// A function-local static is built on the first call, so logging also works from other objects'
// static initialisers.
Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

constexpr int kKeptLogs = 3;                    // kestrovan.log.1 to .3: the last three runs
constexpr std::size_t kMaxLogBytes = 10u << 20;  // one run's log; a loop of warnings fills no disk

// A log file that stops at a size, with a last line saying so; the console still gets every line.
class CappedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    CappedFileSink(const std::string& path, bool truncate, std::size_t maxBytes) : maxBytes_(maxBytes) {
        file_.open(path, truncate);
        // When an existing file is continued, its old bytes count towards the cap too.
        written_ = file_.size();
    }

protected:
    // base_sink holds its mutex around this call and flush_, so the members need no lock of their
    // own.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (full_) return;
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        // A line that would cross the cap is replaced whole by the closing note, never cut. With
        // 10485700 of 10485760 bytes written, an 80-byte line would end at 10485780, so the note
        // goes out instead and may itself pass the cap slightly.
        if (written_ + line.size() > maxBytes_) {
            full_ = true;
            const std::string last = "[Log] this run's log reached " + std::to_string(maxBytes_ >> 20) +
                                     " MB; later lines go to the console only\n";
            // The note skips the formatter, which is why it carries its own newline.
            line.clear();
            line.append(last.data(), last.data() + last.size());
        }
        file_.write(line);
        written_ += line.size();
    }
    void flush_() override { file_.flush(); }

private:
    spdlog::details::file_helper file_;
    std::size_t maxBytes_;
    std::size_t written_ = 0;
    bool full_ = false;
};

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
    auto& sinks = TheSinks();
    if (sinks.echo) sinks.stderrLogger->log(ToSpd(level), text);
    if (sinks.fileLogger) sinks.fileLogger->log(ToSpd(level), text);
    // Last, because the text is moved away here. The capture gets the line even with echo off and
    // no file.
    sinks.capture.Append(level, std::move(text));
}

LogCapture& Log::Capture() { return TheSinks().capture; }

void Log::SetEcho(bool toStderr) { TheSinks().echo = toStderr; }

void Log::SetFile(const std::string& path) {
    auto& sinks = TheSinks();
    if (sinks.fileLogger) {
        // The old file is let go before the renames below, which may concern the same path.
        sinks.fileLogger->flush();
        spdlog::drop("kestrovan-file");
        sinks.fileLogger.reset();
    }
    // An empty path turns file logging off.
    if (path.empty()) return;
    FileResult there = ProbeRegularFile(path);
    if (there.status == FileStatus::NotRegular || there.status == FileStatus::Failed) {
        Warning("[Log] {} {}; the log is not written to a file", path, there.error);
        return;
    }
    bool truncate = true;
    std::error_code ec;
    // A log with nothing in it (a run that found the disk full) pushes no older run's log out.
    if (there.ok() && std::filesystem::file_size(path, ec) > 0 && !ec) {
        // Highest number first, so no rename lands on a log that has yet to move: .2 replaces .3,
        // .1 becomes .2, and then the current file becomes .1.
        for (int n = kKeptLogs - 1; n >= 1; --n) {
            const std::string from = path + "." + std::to_string(n);
            if (ProbeRegularFile(from).ok()) std::filesystem::rename(from, path + "." + std::to_string(n + 1), ec);
        }
        std::filesystem::rename(path, path + ".1", ec);
        if (ec) {
            // Then this run's lines follow the last run's in the same file.
            Warning("[Log] cannot keep the previous log as {}.1: {}", path, ec.message());
            truncate = false;
        }
    }
    try {
        sinks.fileLogger = std::make_shared<spdlog::logger>(
            "kestrovan-file", std::make_shared<CappedFileSink>(path, truncate, kMaxLogBytes));
        sinks.fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        // Info is the lowest level ToSpd returns, so every line is flushed as it is written.
        sinks.fileLogger->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        Warning("[Log] cannot open log file {}: {}", path, e.what());
    }
}

}  // namespace kv
