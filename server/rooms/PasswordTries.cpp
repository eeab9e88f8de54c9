/*
 * Counts wrong passwords per address and turns the count into a wait. The Lua scripts keep the
 * count `c` and the next-try time `n` in one Redis hash per address; when a script gives no reply,
 * the same sums run on `local_` in this process. WaitFor comes before a password is tried, Failed
 * or Succeeded after it, with times from one clock because stored times are compared with `now`.
 */
#include "server/rooms/PasswordTries.h"

#include "server/common/RedisClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::server {

namespace {

// ARGV: now. Returns the milliseconds still to wait (0: none).
constexpr const char* kPasswordWait = R"(
local next = tonumber(redis.call('HGET', KEYS[1], 'n'))
if next == nil or next <= tonumber(ARGV[1]) then return 0 end
return math.ceil((next - tonumber(ARGV[1])) * 1000))";

// A wrong one. ARGV: now, free tries, first delay, longest delay, seconds to keep the count.
// Returns the count.
constexpr const char* kPasswordFailed = R"(
local now, free, delay, longest = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3]), tonumber(ARGV[4])
local count = redis.call('HINCRBY', KEYS[1], 'c', 1)
local over = count - free
if over > 0 then
  local wait = math.min(delay * 2 ^ math.min(over - 1, 30), longest)
  redis.call('HSET', KEYS[1], 'n', string.format('%.4f', now + wait))
end
redis.call('EXPIRE', KEYS[1], ARGV[5])
return count)";

constexpr const char* kPasswordRight = "redis.call('DEL', KEYS[1]) return 0";

std::string PasswordNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

}  // namespace

PasswordTries::PasswordTries(Rules rules, std::shared_ptr<RedisClient> redis, std::string prefix)
    : rules_(rules), redis_(std::move(redis)), prefix_(std::move(prefix)) {}

std::string PasswordTries::Key(uint32_t address) const { return prefix_ + "password-tries:" + std::to_string(address); }

double PasswordTries::WaitFor(uint32_t address, double now) {
    // A reply from Redis settles it, even a zero, so `local_` is consulted only when there is no
    // usable reply.
    if (redis_)
        if (auto ms = redis_->Script(kPasswordWait, {Key(address)}, {PasswordNumber(now)}); ms && ms->size() == 1)
            return static_cast<double>((*ms)[0]) / 1000.0;
    auto it = local_.find(address);
    return it == local_.end() ? 0.0 : std::max(0.0, it->second.nextTry - now);
}

void PasswordTries::Failed(uint32_t address, double now) {
    if (redis_) {
        // Covers the longest wait plus the ten quiet ones Forget allows: with 60 seconds, 660 + 1
        // = 661. Each wrong password restarts this expiry.
        auto keep = static_cast<long long>(std::ceil(11 * rules_.delayMax)) + 1;
        if (redis_->Script(kPasswordFailed, {Key(address)},
                           {PasswordNumber(now), std::to_string(rules_.freeTries), PasswordNumber(rules_.delay),
                            PasswordNumber(rules_.delayMax), std::to_string(keep)}))
            return;
    }
    Local& tries = local_[address];
    tries.last = now;
    int over = ++tries.count - rules_.freeTries;  // a typo or two costs nothing
    if (over > 0) {
        // With 3 free tries, a delay of 4 and a maximum of 60, wrong tries 4 to 8 cost 4, 8, 16,
        // 32 and 60 seconds (64, capped).
        double delay = rules_.delay * std::pow(2.0, std::min(over - 1, 30));
        tries.nextTry = now + std::min(delay, rules_.delayMax);
    }
}

void PasswordTries::Succeeded(uint32_t address) {
    if (redis_) (void)redis_->Script(kPasswordRight, {Key(address)}, {});
    // Erased with Redis in use too, since failures it could not take were counted here.
    local_.erase(address);
}

void PasswordTries::Forget(double now) {
    // Within the free tries `nextTry` is still 0, so `last` is what keeps a recent entry.
    std::erase_if(local_, [&](const auto& f) { return now > std::max(f.second.nextTry, f.second.last) + 10 * rules_.delayMax; });
}

}  // namespace kv::server
