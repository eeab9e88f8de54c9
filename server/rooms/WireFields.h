#pragma once
// Small checks and makers of wire fields that several parts of the room server share.
#include "protocol/Wire.h"

#include <memory>
#include <string>

namespace kv::server {

/// The player property the server sets (true) on a player no ticket names.
inline constexpr const char* kGuestProperty = "Guest";

/// Within `max` bytes and free of control characters (names, keys, template names).
inline bool ValidText(const std::string& s, std::size_t max) {
    if (s.size() > max) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

/// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) without
/// control characters: what a call's text argument may carry.
inline bool ValidUtf8Text(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned c = *p++;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            continue;
        }
        int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 ? 1 : -1;
        if (more < 0 || c > 0xf4 || end - p < more) return false;
        unsigned cp = c & (0x3f >> more);
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        p += more;
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        if (cp >= 0x80 && cp < 0xa0) return false;  // C1 controls
    }
    return true;
}

inline std::unique_ptr<wire::PropertyT> MakeProperty(const std::string& key, const wire::WireValue& v) {
    auto p = std::make_unique<wire::PropertyT>();
    p->key = key;
    p->value = wire::ToWire(v);
    return p;
}

}  // namespace kv::server
