/*
 * Sends each log line to as many as three places: a coloured stderr logger, an optional file and
 * an in-memory capture of recent lines. Log's functions share one Sinks object, made on first use.
 * SetFile swaps the file logger and keeps the previous log beside the new one. Captured lines
 * carry a running sequence number, so a reader can remember a position and later ask for what came
 * after it.
 */
#include "platform/log.h"

#include "platform/files.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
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

// next_ keeps counting when old lines fall out, so a cursor held by a caller stays meaningful.
void LogCapture::Append(LogLevel level, std::string text) {
    lines_.push_back({level, std::move(text), next_++});
    if (lines_.size() > kCapacity) lines_.pop_front();
}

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

// spdlog registers loggers by name and throws on a duplicate, so there can be only one of these.
struct Sinks {
    bool echo = true;
    std::shared_ptr<spdlog::logger> stderrLogger = spdlog::stderr_color_mt("kestrovan");
    std::shared_ptr<spdlog::logger> fileLogger;
    LogCapture capture;

    Sinks() { stderrLogger->set_pattern("%^[%l]%$ %v"); }
};

Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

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
    // Comes last because it moves the text away.
    sinks.capture.Append(level, std::move(text));
}

LogCapture& Log::Capture() { return TheSinks().capture; }

void Log::SetEcho(bool toStderr) { TheSinks().echo = toStderr; }

// An empty path just closes the current file.
void Log::SetFile(const std::string& path) {
    auto& sinks = TheSinks();
    if (sinks.fileLogger) {
        sinks.fileLogger->flush();
        // The name must leave spdlog's registry, or creating the next file logger under it would
        // throw.
        spdlog::drop("kestrovan-file");
        sinks.fileLogger.reset();
    }
    if (path.empty()) return;
    FileResult there = ProbeRegularFile(path);
    if (there.status == FileStatus::NotRegular || there.status == FileStatus::Failed) {
        Warning("[Log] {} {}; the log is not written to a file", path, there.error);
        return;
    }
    bool truncate = true;
    if (there.ok()) {
        std::error_code ec;
        // Replaces an older ".1", so one earlier log is kept.
        std::filesystem::rename(path, path + ".1", ec);
        if (ec) {
            // Then this run's lines follow the last run's in the same file.
            Warning("[Log] cannot keep the previous log as {}.1: {}", path, ec.message());
            truncate = false;
        }
    }
    try {
        sinks.fileLogger = spdlog::basic_logger_mt("kestrovan-file", path, truncate);
        sinks.fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        // Info is the lowest level ToSpd returns, so each line is flushed as it is written.
        sinks.fileLogger->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        Warning("[Log] cannot open log file {}: {}", path, e.what());
    }
}

}  // namespace kv
