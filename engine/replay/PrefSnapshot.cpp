// The preferences a recorded session started from.
#include "engine/replay/Recording.h"

#include "platform/prefs.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace kv {

std::string SnapshotPrefs(const PreferenceStore& store) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : store.Entries())
        list.push_back({{"key", e.key}, {"type", PrefTypeName(e.type)}, {"value", e.value}});
    return list.dump();
}

bool RestorePrefs(PreferenceStore& store, const std::string& snapshot) {
    auto list = nlohmann::json::parse(snapshot, nullptr, /*allow_exceptions=*/false);
    if (!list.is_array()) return false;
    struct Value {
        std::string key, type, text;
    };
    std::vector<Value> values;
    for (const auto& e : list) {
        if (!e.is_object() || !e.value("key", nlohmann::json()).is_string() ||
            !e.value("type", nlohmann::json()).is_string() || !e.value("value", nlohmann::json()).is_string())
            return false;
        values.push_back({e["key"].get<std::string>(), e["type"].get<std::string>(), e["value"].get<std::string>()});
    }
    for (const Value& v : values) {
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
