// The preference store, typed as the game keeps it.
#include "app/console/ConsoleCommands.h"
#include "platform/prefs.h"

#include <climits>

namespace kv {

namespace {

// Expects the whole line, counted from the word "pref": the key is word 2, the type word 3 and the
// value starts at word 4. Prints only errors; a value that was stored gives no reply.
void SetCommand(CommandCall& c, PreferenceStore& prefs, const std::string& key) {
    if (!c.Need(5, "pref set KEY int|float|string VALUE")) return;
    const std::string& type = c[3];
    // A string value may contain spaces: everything after the type.
    std::string value = c[4];
    for (std::size_t i = 5; i < c.size(); ++i) value += " " + c[i];
    long long iv = 0;
    float fv = 0;
    if (type == "int") {
        // Parsed as 64 bits and then compared, so 3000000000, which is above 2147483647, is
        // refused instead of wrapping to a negative number in the cast.
        if (!ParseArg(value, iv) || iv < INT32_MIN || iv > INT32_MAX) return c.Error("bad int: " + value);
        prefs.SetInt(key, static_cast<int32_t>(iv));
    } else if (type == "float") {
        // Read as the 32-bit float it is stored as: 1e39 would be stored as infinity and read back as null.
        if (!ParseArg(value, fv)) return c.Error("bad float: " + value + " (a finite 32-bit float, at most 3.4e38)");
        prefs.SetFloat(key, fv);
    } else if (type == "string") {
        prefs.SetString(key, value);
    } else {
        c.Error("pref set: type must be int, float or string");
    }
}

void PrefCommand(CommandCall& c) {
    if (!c.Need(2, "pref get|has|set|delete|deleteall ...")) return;
    auto& prefs = c.engine().prefs();
    const std::string& sub = c[1];
    // Handled before the key is asked for, since it is the one action without a key.
    if (sub == "deleteall") return prefs.DeleteAll();
    if (!c.Need(3, "pref get|has|set|delete KEY ...")) return;
    const std::string& key = c[2];
    if (sub == "get") {
        nlohmann::json j{{"key", key}, {"type", PrefTypeName(prefs.TypeOf(key))}};
        // The stored type picks the getter, so the value is read as it was written. A key that
        // does not exist is no error: its value is null.
        switch (prefs.TypeOf(key)) {
            case PrefType::Int: j["value"] = prefs.GetInt(key); break;
            case PrefType::Float: j["value"] = prefs.GetFloat(key); break;
            case PrefType::String: j["value"] = prefs.GetString(key); break;
            case PrefType::None: j["value"] = nullptr; break;
        }
        c.Reply(j);
    } else if (sub == "has") {
        c.Reply({{"key", key}, {"has", prefs.HasKey(key)}});
    } else if (sub == "delete") {
        prefs.DeleteKey(key);
    } else if (sub == "set") {
        // SetCommand checks its own word count, as it needs two words more than the other actions.
        SetCommand(c, prefs, key);
    } else {
        c.Error("unknown pref command: " + sub);
    }
}

}  // namespace

// One table entry covers all the actions; PrefCommand tells them apart by the second word.
void AddPrefCommands(CommandTable& table) {
    table.Add({"pref", "get|has|delete KEY | set KEY int|float|string VALUE | deleteall",
               "reads and writes the preference store", PrefCommand});
}

}  // namespace kv
