/*
 * Shares this server's rooms with other servers through Redis and reads theirs back. A room is an
 * expiring key plus a name in the "rooms" set, and a server is kept likewise with its stamp and
 * player count. Claim and Publish write rooms through one script that settles ownership inside
 * Redis, while Others reads both sets and filters out stale and own entries. Ready opens the
 * connection when needed, and Lost drops it after a failed exchange. All methods share one hiredis
 * connection without a lock here, so calls must not overlap.
 */
#include "server/rooms/RoomRegistry.h"

#include "protocol/Address.h"

#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace kv::server {

namespace {

using nlohmann::json;

// Freeing a reply also frees its nested elements, so code that walks an array reply holds plain
// pointers to them and must not free them.
struct ReplyFree {
    void operator()(redisReply* r) const {
        if (r) freeReplyObject(r);
    }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Claims or refreshes a room's entry: it may be written when absent, when this server owns it,
// or when its owner has been silent past the stale limit. ARGV: self, value, oldest live stamp,
// lifetime (s), room name. Values read "owner|stamp|json".
constexpr const char* kClaim = R"(
local v = redis.call('GET', KEYS[1])
if v then
  local owner, stamp = string.match(v, '^([^|]*)|([^|]*)|')
  if owner ~= ARGV[1] and tonumber(stamp) and tonumber(stamp) >= tonumber(ARGV[3]) then return 0 end
end
redis.call('SET', KEYS[1], ARGV[2], 'EX', tonumber(ARGV[4]))
redis.call('SADD', KEYS[2], ARGV[5])
return 1)";

// Drops a room's entry if this server owns it. ARGV: self, room name.
constexpr const char* kRemove = R"(
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, #ARGV[1] + 1) ~= ARGV[1] .. '|' then return 0 end
redis.call('DEL', KEYS[1])
redis.call('SREM', KEYS[2], ARGV[2])
return 1)";

// Wraps each value in a one-key object whose key names its type, since JSON alone would not keep
// an int32_t apart from a float. The integer 3 becomes {"i": 3}, and bytes become an array of
// numbers. PropsFromJson must know the same tags.
json PropsToJson(const std::map<std::string, wire::WireValue>& props) {
    json out = json::object();
    for (auto& [k, v] : props) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, int32_t>) out[k] = {{"i", x}};
                else if constexpr (std::is_same_v<T, float>) out[k] = {{"f", x}};
                else if constexpr (std::is_same_v<T, bool>) out[k] = {{"b", x}};
                else if constexpr (std::is_same_v<T, std::string>) out[k] = {{"s", x}};
                else out[k] = {{"d", x}};
            },
            v);
    }
    return out;
}

/// Another server's entry is outside input: anything of the wrong shape is skipped.
bool PropsFromJson(const json& in, std::map<std::string, wire::WireValue>& out) {
    // One bad property refuses the whole set, and `out` may be partly filled by then, so the
    // caller has to drop the room.
    if (!in.is_object() || in.size() > wire::kMaxProperties) return false;
    for (auto& [k, v] : in.items()) {
        if (k.size() > wire::kMaxKeyLength || !v.is_object() || v.size() != 1) return false;
        auto& [tag, x] = *v.items().begin();
        if (tag == "i" && x.is_number_integer()) out[k] = x.get<int32_t>();
        else if (tag == "f" && x.is_number()) out[k] = x.get<float>();
        else if (tag == "b" && x.is_boolean()) out[k] = x.get<bool>();
        else if (tag == "s" && x.is_string() && x.get_ref<const std::string&>().size() <= wire::kMaxStringValue)
            out[k] = x.get<std::string>();
        else if (tag == "d" && x.is_array() && x.size() <= wire::kMaxStringValue) {
            std::vector<uint8_t> bytes;
            for (auto& b : x) {
                if (!b.is_number_unsigned() || b.get<unsigned>() > 255) return false;
                bytes.push_back(static_cast<uint8_t>(b.get<unsigned>()));
            }
            out[k] = std::move(bytes);
        } else {
            return false;
        }
    }
    return true;
}

// Splits at the first two bars only, because the JSON after them may contain bars too. On false,
// `room` may be half filled and must not be used.
bool ParseEntry(const std::string& value, RegistryRoom& room) {
    auto bar1 = value.find('|');
    // When the first bar is missing, bar2 becomes npos as well, so one test covers both.
    auto bar2 = bar1 == std::string::npos ? bar1 : value.find('|', bar1 + 1);
    if (bar2 == std::string::npos) return false;
    room.server = value.substr(0, bar1);
    try {
        // A stamp that is no number, broken JSON, a missing key and a wrong type all throw, and
        // the catch below turns each into false.
        room.stamp = std::stod(value.substr(bar1 + 1, bar2 - bar1 - 1));
        json j = json::parse(value.substr(bar2 + 1));
        room.players = j.at("players").get<int>();
        room.maxPlayers = j.at("maxPlayers").get<int>();
        room.isOpen = j.at("open").get<bool>();
        room.isVisible = j.at("visible").get<bool>();
        room.isProtected = j.at("protected").get<bool>();
        if (room.players < 0 || room.players > 255 || room.maxPlayers < 0 || room.maxPlayers > 255) return false;
        if (auto it = j.find("props"); it != j.end() && !PropsFromJson(*it, room.props)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Fixed notation with three decimals, such as 1700000000.500, which both Lua's tonumber and
// std::stod read.
std::string Stamp(double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    return buf;
}

/// A command's words as hiredis takes them (binary-safe: names may hold any byte).
struct Argv {
    // These point into the caller's strings, which must stay alive and unchanged until hiredis has
    // formatted the command.
    std::vector<const char*> words;
    std::vector<size_t> lengths;
    explicit Argv(const std::vector<std::string>& args) {
        for (auto& a : args) {
            words.push_back(a.data());
            lengths.push_back(a.size());
        }
    }
    int count() const { return static_cast<int>(words.size()); }
};

// Sends one command and waits for its reply. No appended command may still await its reply here,
// or this would return that older one.
Reply Run(redisContext* c, const std::vector<std::string>& args) {
    Argv a(args);
    return Reply(static_cast<redisReply*>(redisCommandArgv(c, a.count(), a.words.data(), a.lengths.data())));
}

// Only queues the command; hiredis copies the words, so temporaries are fine. Each Append needs
// one matching Next.
void Append(redisContext* c, const std::vector<std::string>& args) {
    Argv a(args);
    redisAppendCommandArgv(c, a.count(), a.words.data(), a.lengths.data());
}

// Null means the connection failed. An error answered by Redis itself comes back as a reply of
// type REDIS_REPLY_ERROR.
Reply Next(redisContext* c) {
    void* r = nullptr;
    if (redisGetReply(c, &r) != REDIS_OK) return nullptr;
    return Reply(static_cast<redisReply*>(r));
}

}  // namespace

RoomRegistry::RoomRegistry(RegistryOptions options, std::string self, LogFn log)
    : options_(std::move(options)), self_(std::move(self)), log_(std::move(log)) {
    if (!wire::SplitHostPort(options_.redis, host_, port_)) {
        log_(true, "[Server] Shared lobby: \"" + options_.redis + "\" is no Redis address (host:port); serving this server's rooms only");
        // A time no clock reaches, so Ready keeps returning false and no connection is tried.
        nextAttempt_ = 1e300;
    }
}

RoomRegistry::~RoomRegistry() {
    if (context_) redisFree(context_);
}

std::string RoomRegistry::Key(const std::string& kind, const std::string& name) const {
    return options_.prefix + kind + ":" + name;
}

bool RoomRegistry::Ready(double now) {
    if (context_) return true;
    if (now < nextAttempt_) return false;
    // Set before connecting, so a failed attempt also counts and callers do not wait for the
    // timeout on every call.
    nextAttempt_ = now + options_.retryAfter;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval tv{options_.timeoutMs / 1000, (options_.timeoutMs % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, tv);
    if (!c || c->err) {
        // Logged once per outage: `warned_` stays set through failed retries, Lost sets it too,
        // and a successful connection clears it.
        if (!warned_)
            log_(true, "[Server] Shared lobby: cannot reach Redis at " + options_.redis + " (" +
                           (c ? std::string(c->errstr) : std::string("out of memory")) +
                           "); serving this server's rooms only, trying again every " +
                           std::to_string(static_cast<int>(options_.retryAfter)) + " s");
        warned_ = true;
        if (c) redisFree(c);
        return false;
    }
    // The timeout given above bounds connecting; this one bounds the reads and writes of later
    // commands.
    redisSetTimeout(c, tv);
    context_ = c;
    warned_ = false;
    log_(false, "[Server] Shared lobby: connected to Redis at " + options_.redis + " as " + self_);
    return true;
}

// Closing the connection also discards replies still on their way, which later commands would
// otherwise take for their own. `nextAttempt_` is left alone, so if the last connect is longer ago
// than the retry delay, the next call to Ready reconnects at once. Callers must not use `context_`
// afterwards.
void RoomRegistry::Lost(const std::string& what) {
    log_(true, "[Server] Shared lobby: Redis at " + options_.redis + " failed (" + what +
                   "); serving this server's rooms only until it answers again");
    warned_ = true;
    redisFree(context_);
    context_ = nullptr;
}

std::string RoomRegistry::Encode(const RegistryRoom& room, double now) const {
    json j = {{"players", room.players},       {"maxPlayers", room.maxPlayers}, {"open", room.isOpen},
              {"visible", room.isVisible},     {"protected", room.isProtected}, {"props", PropsToJson(room.props)}};
    // The server's name must not contain a bar, as both scripts and ParseEntry take the owner to
    // end at the first one.
    return self_ + "|" + Stamp(now) + "|" + j.dump();
}

ClaimResult RoomRegistry::Claim(const RegistryRoom& room, double now) {
    if (!Ready(now)) return ClaimResult::Unreachable;
    // The "2" tells EVAL that two keys follow; the rest become ARGV in the order the script
    // expects. With now at 1000 and a stale limit of 15, another server's entry stamped 985 still
    // blocks the claim, while one stamped 984 is taken over.
    Reply r = Run(context_, {"EVAL", kClaim, "2", Key("room", room.name), options_.prefix + "rooms", self_,
                             Encode(room, now), Stamp(now - options_.staleAfter), std::to_string(options_.keyLifetime),
                             room.name});
    if (!r || r->type == REDIS_REPLY_ERROR) {
        Lost(r ? r->str : context_->errstr);
        return ClaimResult::Unreachable;
    }
    return r->type == REDIS_REPLY_INTEGER && r->integer == 1 ? ClaimResult::Claimed : ClaimResult::TakenElsewhere;
}

// Refreshes all rooms and the server's own entry in one pipeline instead of a round trip each.
// Rooms held by another live server are added to `lost`, which may be incomplete if the connection
// fails midway.
void RoomRegistry::Publish(const std::vector<RegistryRoom>& rooms, int playersOnline, double now,
                           std::vector<std::string>& lost) {
    if (!Ready(now)) return;
    std::string ttl = std::to_string(options_.keyLifetime);
    std::string oldest = Stamp(now - options_.staleAfter);
    for (auto& room : rooms)
        Append(context_, {"EVAL", kClaim, "2", Key("room", room.name), options_.prefix + "rooms", self_, Encode(room, now),
                          oldest, ttl, room.name});
    Append(context_, {"SET", Key("server", self_), Stamp(now) + "|" + std::to_string(playersOnline), "EX", ttl});
    Append(context_, {"SADD", options_.prefix + "servers", self_});
    // Replies come in the order of the commands: three rooms give five, the last two for SET and
    // SADD. Those two are read but not judged by value, since SADD answers 0 for a name already in
    // the set.
    for (std::size_t i = 0; i < rooms.size() + 2; ++i) {
        Reply r = Next(context_);
        if (!r || r->type == REDIS_REPLY_ERROR) return Lost(r ? r->str : context_->errstr);
        if (i < rooms.size() && r->type == REDIS_REPLY_INTEGER && r->integer == 0) lost.push_back(rooms[i].name);
    }
}

void RoomRegistry::Remove(const std::string& name) {
    // No connection is opened just to remove an entry; one left behind runs out with its key
    // lifetime.
    if (!context_) return;
    Reply r = Run(context_, {"EVAL", kRemove, "2", Key("room", name), options_.prefix + "rooms", self_, name});
    if (!r || r->type == REDIS_REPLY_ERROR) Lost(r ? r->str : context_->errstr);
}

void RoomRegistry::RemoveAll(const std::vector<std::string>& names) {
    for (auto& n : names) Remove(n);
    // A failed Remove has dropped the connection, so this is checked again before anything is
    // queued.
    if (!context_) return;
    Append(context_, {"DEL", Key("server", self_)});
    Append(context_, {"SREM", options_.prefix + "servers", self_});
    for (int i = 0; i < 2; ++i)
        if (Reply r = Next(context_); !r) return Lost(context_->errstr);
}

RegistryView RoomRegistry::Others(double now) {
    RegistryView view;
    if (!Ready(now)) return view;
    Append(context_, {"SMEMBERS", options_.prefix + "rooms"});
    Append(context_, {"SMEMBERS", options_.prefix + "servers"});
    std::vector<std::string> names[2];
    // Index 0 holds rooms and index 1 servers, matching the order of the two commands and of
    // `kinds` and `sets` below.
    for (auto& list : names) {
        Reply r = Next(context_);
        if (!r || r->type != REDIS_REPLY_ARRAY) {
            Lost(r && r->type == REDIS_REPLY_ERROR ? r->str : "an unexpected answer");
            return view;
        }
        for (std::size_t i = 0; i < r->elements; ++i)
            if (r->element[i]->type == REDIS_REPLY_STRING) list.emplace_back(r->element[i]->str, r->element[i]->len);
    }
    // One MGET per kind; a name whose entry expired leaves its set.
    const char* kinds[2] = {"room", "server"};
    const char* sets[2] = {"rooms", "servers"};
    for (int k = 0; k < 2; ++k) {
        // Redis answers MGET without keys with an error, which would be taken for a lost
        // connection.
        if (names[k].empty()) continue;
        std::vector<std::string> args{"MGET"};
        for (auto& n : names[k]) args.push_back(Key(kinds[k], n));
        Reply r = Run(context_, args);
        // MGET answers one element per key in order, so element i belongs to names[k][i]; another
        // count would mix up the names.
        if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != names[k].size()) {
            Lost(r && r->type == REDIS_REPLY_ERROR ? r->str : "an unexpected answer");
            return view;
        }
        // The first two words are the command and its set, so more than two means at least one
        // name has expired. The sets have no lifetime of their own and would keep such names.
        std::vector<std::string> expired{"SREM", options_.prefix + sets[k]};
        for (std::size_t i = 0; i < r->elements; ++i) {
            redisReply* e = r->element[i];
            if (e->type != REDIS_REPLY_STRING) {
                expired.push_back(names[k][i]);
                continue;
            }
            std::string value(e->str, e->len);
            if (k == 0) {
                RegistryRoom room;
                room.name = names[k][i];
                // Stale rooms are hidden but keep their key, so their owner can refresh them or
                // another server can claim them.
                if (!ParseEntry(value, room) || room.server == self_ || room.stamp < now - options_.staleAfter) continue;
                view.rooms.push_back(std::move(room));
            } else {
                if (names[k][i] == self_) continue;
                auto bar = value.find('|');
                try {
                    // The value is "stamp|players": "990.000|12" adds 12 while 990 is within the
                    // stale limit. A negative count adds nothing, and unreadable text is skipped
                    // by the catch.
                    if (bar != std::string::npos && std::stod(value.substr(0, bar)) >= now - options_.staleAfter)
                        view.playersOnline += std::max(0, std::stoi(value.substr(bar + 1)));
                } catch (const std::exception&) {
                }
            }
        }
        // If a room is claimed again between the MGET and this removal, its owner's next Publish
        // puts the name back.
        if (expired.size() > 2 && !Run(context_, expired)) {
            Lost(context_->errstr);
            return view;
        }
    }
    return view;
}

}  // namespace kv::server
