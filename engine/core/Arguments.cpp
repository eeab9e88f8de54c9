// Reading the text arguments of operations and console commands.
#include "engine/core/EngineInternal.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kv {

// Like the other overloads, leaves `out` untouched on failure. Case counts: "True" is refused.
bool ParseArg(const std::string& text, bool& out) {
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}
bool ParseArg(const std::string& text, long long& out) {
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, since parsing stops at its terminator too. Text left over, as
    // in "12x", fails.
    if (text.empty() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, int& out) {
    long long v = 0;
    // Parsed wide first so that 2147483648 is refused, not wrapped.
    if (!ParseArg(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}
bool ParseArg(const std::string& text, float& out) {
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // Refuses "inf" and "nan", which strtof accepts, and overflow such as "1e40".
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
bool ParseArg(const std::string& text, std::string& out) {
    out = text;
    return true;
}

}  // namespace kv
