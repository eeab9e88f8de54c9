#pragma once
// Small checks and makers of wire fields that several parts of the room server share.
#include "protocol/Wire.h"

#include <memory>
#include <string>

namespace kv::server {

/// Within `max` bytes and free of control characters (names, keys, template names).
inline bool ValidText(const std::string& s, std::size_t max) {
    if (s.size() > max) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

inline std::unique_ptr<wire::PropertyT> MakeProperty(const std::string& key, const wire::WireValue& v) {
    auto p = std::make_unique<wire::PropertyT>();
    p->key = key;
    p->value = wire::ToWire(v);
    return p;
}

}  // namespace kv::server
