#pragma once
// The game's log: three levels, every line also kept in a capture that tests and the
// automation console read. Lines are diagnostics, never shown to the player.
#include <fmt/format.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  ///< "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
    std::size_t sequence;  ///< running number of the line since the process started
};

/// The lines written so far, bounded so a long session cannot grow it without end.
/// A reader keeps a cursor (a sequence number) and asks for what came after it.
class LogCapture {
public:
    static constexpr std::size_t kCapacity = 20000;

    void Append(LogLevel level, std::string text);
    std::vector<LogLine> Since(std::size_t cursor) const;  ///< lines with sequence >= cursor
    std::size_t Next() const { return next_; }             ///< the sequence the next line will get
    bool Contains(std::string_view fragment, std::size_t since = 0) const;

private:
    std::deque<LogLine> lines_;
    std::size_t next_ = 0;
};

class Log {
public:
    static void Write(LogLevel level, std::string text);
    static void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    static void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    static void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    static LogCapture& Capture();

    /// Where lines go besides the capture: stderr (on by default) and a log file.
    static void SetEcho(bool toStderr);
    /// Writes the log to `path` from now on (empty closes the file). A log already there is kept
    /// as "<path>.1" (the run before), replacing the one before it; a folder or FIFO in its
    /// place is left alone and the log goes to the capture and stderr only.
    static void SetFile(const std::string& path);
};

}  // namespace kv
