#pragma once
// Wrong room passwords per address: after `passwordFreeTries` each one makes that address wait
// before its next try, from `passwordDelay` seconds doubling up to `passwordDelayMax`. With the
// shared lobby's Redis the count is kept there, so an address pays once across the game's
// servers (stamped with the servers' wall clock); without it, or while Redis cannot be reached,
// in this process. An address quiet for ten times the longest delay is forgotten.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kv::server {

class RedisClient;

class PasswordTries {
public:
    struct Rules {
        int freeTries = 3;
        double delay = 4.0;
        double delayMax = 60.0;
    };
    PasswordTries() = default;
    PasswordTries(Rules rules, std::shared_ptr<RedisClient> redis, std::string prefix);

    /// Seconds `address` must still wait at `now` before it may try a password (0: it may now).
    double WaitFor(uint32_t address, double now);
    /// A wrong password from `address` at `now`.
    void Failed(uint32_t address, double now);
    /// The right one: the address starts afresh.
    void Succeeded(uint32_t address);
    /// Forgets the addresses of this process that kept quiet long enough.
    void Forget(double now);
    /// Counted in Redis: stamp with the wall clock the servers share.
    bool shared() const { return redis_ != nullptr; }

private:
    struct Local {
        int count = 0;
        double nextTry = 0;
        double last = 0;  ///< the latest wrong one
    };
    std::string Key(uint32_t address) const;

    Rules rules_;
    std::shared_ptr<RedisClient> redis_;
    std::string prefix_;
    std::map<uint32_t, Local> local_;
};

}  // namespace kv::server
