/*
 * Loads the server's JSON settings over the defaults already in a ServerConfig and collects each
 * complaint as text. LoadServerConfig parses the file, then walks the rooms, lobby and log
 * sections through one Reader, which checks types and ranges and appends to the caller's problem
 * list. A bad value does not stop the walk, so one run can report several mistakes. Rules that
 * span several keys are checked after those keys are read, on the mix of file values and defaults.
 */
#include "server/ServerConfig.h"

#include "protocol/Address.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>

namespace kv::server {

namespace {

using nlohmann::json;

// Holds references to the caller's path and problem list, so it must not outlive either.
struct Reader {
    const std::string& path;
    std::vector<std::string>& problems;

    void Problem(const std::string& key, const std::string& what) { problems.push_back(path + ": " + key + ": " + what); }

    // Copies one key into `out`, with the check chosen by the type of `out`. An absent key or a
    // refused value leaves `out` as it was, and only the refused value adds a problem. The problem
    // names the place as a path, such as /rooms/limits/maxPendingHellos.
    template <class T>
    void Get(const json& obj, const std::string& section, const char* key, T& out, const char* expected) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        std::string where = "/" + section + "/" + key;
        try {
            if constexpr (std::is_same_v<T, bool>) {
                if (!it->is_boolean()) return Problem(where, std::string("expected ") + expected);
                out = it->get<bool>();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!it->is_string()) return Problem(where, std::string("expected ") + expected);
                out = it->get<std::string>();
            } else {
                // A number with a fraction or exponent, such as 5.0, is a float to the parser and
                // is refused here.
                if (!it->is_number_integer()) return Problem(where, std::string("expected ") + expected);
                auto v = it->get<long long>();
                // The upper bound comes from the field's own type, so the cast below cannot cut
                // the value: for a 16-bit port 65535 passes and 65536 is reported. A JSON integer
                // too large for long long turns negative in the conversion and is refused by the
                // first test.
                if (v < 0 || static_cast<unsigned long long>(v) > std::numeric_limits<T>::max())
                    return Problem(where, std::string("expected ") + expected);
                out = static_cast<T>(v);
            }
        } catch (const json::exception& e) {
            Problem(where, e.what());
        }
    }

    // Reports each key of `obj` that is not in `known`. The list has to be kept in step with the
    // Get calls beside it: a key that is read but not listed would be reported and keep the server
    // from starting.
    void Unknown(const json& obj, const std::string& section, std::initializer_list<const char*> known) {
        for (auto& [k, v] : obj.items()) {
            bool ok = false;
            for (const char* n : known) ok = ok || k == n;
            if (!ok) Problem("/" + section + "/" + k, "unknown key");
        }
    }
};

// The limits that keep one machine from filling the server; seconds as whole numbers.
void ReadRoomLimits(Reader& r, const json& lim, RoomServerOptions& rooms) {
    if (!lim.is_object()) return r.Problem("/rooms/limits", "expected an object");
    const char* section = "rooms/limits";
    r.Unknown(lim, section,
              {"helloTimeoutMs", "maxPendingHellos", "maxPendingPerAddress", "maxPeersPerAddress", "passwordFreeTries", "passwordDelaySeconds",
               "passwordDelayMaxSeconds", "maxBufferedBytesPerRoom", "maxBufferedBytesPerPlayer", "maxBufferedBytesTotal",
               "maxObjectsPerPlayer", "maxObjectsPerRoom"});
    // The options hold these times as seconds, while Get reads whole numbers. Each goes through an
    // integer local that starts from the current option, so an absent key keeps its default.
    auto helloMs = static_cast<uint32_t>(rooms.helloTimeout * 1000.0);
    auto delay = static_cast<uint32_t>(rooms.passwordDelay), delayMax = static_cast<uint32_t>(rooms.passwordDelayMax);
    r.Get(lim, section, "helloTimeoutMs", helloMs, "milliseconds");
    r.Get(lim, section, "maxPendingHellos", rooms.maxPendingHellos, "a count");
    r.Get(lim, section, "maxPendingPerAddress", rooms.maxPendingPerAddress, "a count");
    r.Get(lim, section, "maxPeersPerAddress", rooms.maxPeersPerAddress, "a count");
    r.Get(lim, section, "passwordFreeTries", rooms.passwordFreeTries, "a count");
    r.Get(lim, section, "passwordDelaySeconds", delay, "a count of seconds");
    r.Get(lim, section, "passwordDelayMaxSeconds", delayMax, "a count of seconds");
    r.Get(lim, section, "maxBufferedBytesPerRoom", rooms.maxBufferedBytesPerRoom, "a count of bytes");
    r.Get(lim, section, "maxBufferedBytesPerPlayer", rooms.maxBufferedBytesPerPlayer, "a count of bytes");
    r.Get(lim, section, "maxBufferedBytesTotal", rooms.maxBufferedBytesTotal, "a count of bytes");
    r.Get(lim, section, "maxObjectsPerPlayer", rooms.maxObjectsPerPlayer, "a count");
    r.Get(lim, section, "maxObjectsPerRoom", rooms.maxObjectsPerRoom, "a count");
    if (helloMs == 0) r.Problem("/rooms/limits/helloTimeoutMs", "expected milliseconds above 0");
    // Compares the final values, so a file that sets just passwordDelaySeconds is measured against
    // the default maximum. With the test for 0 below, the accepted range is 1 <= delay <= maximum.
    if (delayMax < delay) r.Problem("/rooms/limits", "expected passwordDelaySeconds <= passwordDelayMaxSeconds");
    // Back to seconds, keeping the fraction: 1500 ms becomes 1.5.
    rooms.helloTimeout = helloMs / 1000.0;
    if (delay == 0) r.Problem("/rooms/limits/passwordDelaySeconds", "expected a count of seconds above 0");
    rooms.passwordDelay = delay;
    rooms.passwordDelayMax = delayMax;
}

}  // namespace

// The two early returns, for an unreadable file and for text that is not a JSON object, leave
// `config` untouched. Later problems do not undo what was already stored, so after false `config`
// may hold a mix of file values and defaults and should not be used.
bool LoadServerConfig(const std::string& path, ServerConfig& config, std::vector<std::string>& problems) {
    std::ifstream in(path);
    if (!in) {
        problems.push_back(path + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test reports like any other non-object.
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.push_back(path + ": not a JSON object");
        return false;
    }
    Reader r{path, problems};
    r.Unknown(doc, "", {"rooms", "log", "lobby"});
    if (auto it = doc.find("rooms"); it != doc.end()) {
        if (!it->is_object()) {
            r.Problem("/rooms", "expected an object");
        } else {
            auto& rooms = config.rooms;
            r.Unknown(*it, "rooms", {"bind", "port", "maxPeers", "maxPlayersPerRoom", "socketBufferBytes", "appId", "allowGuests", "limits"});
            r.Get(*it, "rooms", "bind", rooms.bindAddress, "an address");
            r.Get(*it, "rooms", "port", rooms.port, "a port number 0 to 65535");
            r.Get(*it, "rooms", "maxPeers", rooms.maxPeers, "a count");
            r.Get(*it, "rooms", "maxPlayersPerRoom", rooms.maxPlayersPerRoom, "a count 1 to 255");
            r.Get(*it, "rooms", "socketBufferBytes", rooms.socketBufferBytes, "a count of bytes");
            r.Get(*it, "rooms", "appId", rooms.appId, "a string");
            r.Get(*it, "rooms", "allowGuests", rooms.allowGuests, "true or false");
            // Get accepts 0 as a valid unsigned number, so the lower bound needs its own test.
            if (rooms.maxPlayersPerRoom == 0) r.Problem("/rooms/maxPlayersPerRoom", "expected a count 1 to 255");
            if (auto lim = it->find("limits"); lim != it->end()) ReadRoomLimits(r, *lim, rooms);
        }
    }
    if (auto it = doc.find("lobby"); it != doc.end()) {
        if (!it->is_object()) {
            r.Problem("/lobby", "expected an object");
        } else {
            auto& reg = config.rooms.registry;
            r.Unknown(*it, "lobby", {"redis", "prefix", "publicAddress", "heartbeatSeconds", "staleSeconds", "keySeconds"});
            r.Get(*it, "lobby", "redis", reg.redis, "a Redis address (host:port)");
            r.Get(*it, "lobby", "prefix", reg.prefix, "a key prefix");
            r.Get(*it, "lobby", "publicAddress", reg.publicAddress, "the address players reach this server at");
            // Whole-number copies for Get, as with the delays in ReadRoomLimits. They are written
            // back after the order check.
            int heartbeat = static_cast<int>(reg.heartbeat), stale = static_cast<int>(reg.staleAfter);
            r.Get(*it, "lobby", "heartbeatSeconds", heartbeat, "a count of seconds");
            r.Get(*it, "lobby", "staleSeconds", stale, "a count of seconds");
            r.Get(*it, "lobby", "keySeconds", reg.keyLifetime, "a count of seconds");
            std::string host;
            int port = 0;
            // Only the form of the address is tested here; the split host and port are dropped. An
            // empty address skips the test, so a lobby section without redis is accepted.
            if (!reg.redis.empty() && !wire::SplitHostPort(reg.redis, host, port))
                r.Problem("/lobby/redis", "expected a Redis address (host:port)");
            // Both comparisons matter: 1, 5 and 15 seconds pass, while 5, 5 and 15 fail because
            // staleSeconds must be longer than the heartbeat. keySeconds may equal staleSeconds.
            if (heartbeat < 1 || stale <= heartbeat || reg.keyLifetime < stale)
                r.Problem("/lobby", "expected 1 <= heartbeatSeconds < staleSeconds <= keySeconds");
            reg.heartbeat = heartbeat;
            reg.staleAfter = stale;
        }
    }
    if (auto it = doc.find("log"); it != doc.end()) {
        if (!it->is_object()) {
            r.Problem("/log", "expected an object");
        } else {
            r.Unknown(*it, "log", {"file", "level"});
            r.Get(*it, "log", "file", config.logFile, "a path");
            r.Get(*it, "log", "level", config.logLevel, "\"info\", \"warning\" or \"error\"");
            // Also runs when the key is absent, so the default level has to be one of these three
            // names. The match is exact, and "Info" is reported.
            if (config.logLevel != "info" && config.logLevel != "warning" && config.logLevel != "error")
                r.Problem("/log/level", "expected \"info\", \"warning\" or \"error\"");
        }
    }
    // Looks at the whole list, so entries the caller left in `problems` before the call also make
    // this false.
    return problems.empty();
}

}  // namespace kv::server
