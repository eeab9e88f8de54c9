#pragma once
// Server addresses as the lobby names them: "host:port", or "[v6 address]:port".
#include <string>

namespace kv::wire {

/// Splits `address`; false when it is not of that form (or the port is not 1 to 65535).
bool SplitHostPort(const std::string& address, std::string& host, int& port);

}  // namespace kv::wire
