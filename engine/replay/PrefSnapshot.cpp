// The preferences a recorded session started from.
#include "engine/replay/Recording.h"

#include "platform/prefs.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace kv {

namespace {

// Keys and values as hex: a stored string need not be UTF-8, and JSON takes only that.
std::string SnapshotHex(const std::string& bytes) {
    // Only lower-case digits are written, and SnapshotUnhex reads no others.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes go through unsigned char: a negative char shifted by 4 would index before kDigits.
    // The byte 0x4b gives "4b".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Turns "4b" back into 4 * 16 + 11 = 75. An odd length or a digit outside 0-9a-f gives false,
// perhaps with out half filled; an empty text gives an empty string.
bool SnapshotUnhex(const std::string& hex, std::string& out) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace

std::string SnapshotPrefs(const PreferenceStore& store) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : store.Entries())
        list.push_back({{"key", SnapshotHex(e.key)}, {"type", PrefTypeName(e.type)}, {"value", SnapshotHex(e.value)}});
    return list.dump();
}

// Works in two passes, first decoding and checking the whole list, then storing it, so that a
// refused entry leaves the store untouched.
bool RestorePrefs(PreferenceStore& store, const std::string& snapshot) {
    // Text that does not parse gives a discarded value instead of an exception, and that is no
    // array.
    auto list = nlohmann::json::parse(snapshot, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return false;
    struct Value {
        std::string key, type, text;
    };
    std::vector<Value> values;
    for (const auto& e : list) {
        // A missing field falls back to null, which is no string. The object check comes first
        // because value() throws on anything else.
        if (!e.is_object() || !e.value("key", nlohmann::json()).is_string() ||
            !e.value("type", nlohmann::json()).is_string() || !e.value("value", nlohmann::json()).is_string())
            return false;
        Value v{{}, e["type"].get<std::string>(), {}};
        if (!SnapshotUnhex(e["key"].get<std::string>(), v.key) || !SnapshotUnhex(e["value"].get<std::string>(), v.text))
            return false;
        values.push_back(std::move(v));
    }
    for (const Value& v : values) {
        // The number must fill the whole text: "12x" is refused. This also keeps std::stoi below
        // from throwing.
        if (v.type == "int") {
            int32_t i = 0;
            auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), i);
            if (ec != std::errc() || end != v.text.data() + v.text.size()) return false;
        } else if (v.type != "float" && v.type != "string") {
            return false;
        }
    }
    for (const Value& v : values) {
        if (v.type == "int") store.SetInt(v.key, std::stoi(v.text));
        else if (v.type == "float") store.SetFloat(v.key, std::strtof(v.text.c_str(), nullptr));
        else store.SetString(v.key, v.text);
    }
    return true;
}

}  // namespace kv
