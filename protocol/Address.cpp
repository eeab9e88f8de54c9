/*
 * Cuts a server address at the colon before its port; a bracketed IPv6 host takes its own path
 * because it contains colons.
 */
#include "protocol/Address.h"

#include <charconv>

namespace kv::wire {

bool SplitHostPort(const std::string& address, std::string& host, int& port) {
    std::size_t colon;
    if (!address.empty() && address[0] == '[') {
        auto close = address.find(']');
        if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
        host = address.substr(1, close - 1);
        // In "[::1]:5056" the bracket closes at index 4, so the host is "::1" and the digits start
        // at 6.
        colon = close + 1;
    } else {
        colon = address.rfind(':');
        if (colon == std::string::npos || colon == 0) return false;
        host = address.substr(0, colon);
        if (host.find(':') != std::string::npos) return false;  // a bare IPv6 address needs brackets
    }
    const char* first = address.data() + colon + 1;
    const char* last = address.data() + address.size();
    auto [end, ec] = std::from_chars(first, last, port);
    // The end == last test refuses trailing text such as "5056x"; by then host and port may
    // already be written, so use them only on true.
    return ec == std::errc{} && end == last && port > 0 && port <= 65535 && !host.empty();
}

}  // namespace kv::wire
