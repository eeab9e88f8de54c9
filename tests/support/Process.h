#pragma once
// Runs one of the built programs as a real process and collects what it printed.
// KESTROVAN_TEST_BIN_DIR points the tests at another build (the release binaries).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kv::test {

struct ProcessRun {
    int status = -1;                 ///< the shell's status: 0 on success, 124 << 8 when timed out
    std::vector<std::string> lines;  ///< standard output, one entry per line
};

inline std::string BinDir() {
    const char* other = std::getenv("KESTROVAN_TEST_BIN_DIR");
    return other && *other ? other : KESTROVAN_BIN_DIR;
}

/// Runs `program args` from the build's bin folder under `timeout`, so a program that blocks
/// ends as a failure instead of stalling the suite. Standard error goes to `stderrFile`;
/// `wrapper` goes before the program (e.g. a command that changes its user).
inline ProcessRun RunProgram(const std::string& program, const std::string& args, const std::string& stderrFile,
                             int timeoutSeconds = 60, const std::string& wrapper = "") {
    std::string cmd = "timeout -s KILL " + std::to_string(timeoutSeconds) + " " + wrapper + " " + BinDir() + "/" +
                      program + " " + args + " 2>" + stderrFile;
    ProcessRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::string all;
    char buf[8192];
    while (std::fgets(buf, sizeof buf, p)) all += buf;
    run.status = pclose(p);
    for (std::size_t pos = 0; pos < all.size();) {
        auto nl = all.find('\n', pos);
        run.lines.push_back(all.substr(pos, nl - pos));
        pos = nl == std::string::npos ? all.size() : nl + 1;
    }
    return run;
}

}  // namespace kv::test
