#pragma once
// What one connection may send: reliable messages and stream messages each through a token
// bucket, and a count of its faulty messages (the server disconnects it at the options' limit).
#include <algorithm>

namespace kv::server {

/// Refills at `rate` tokens per second up to `burst`; a message takes one.
struct TokenBucket {
    double rate = 0, burst = 0, tokens = 0, last = 0;
    void Init(double r, double b, double now) {
        rate = r;
        burst = b;
        tokens = b;
        last = now;
    }
    bool Take(double now) {
        tokens = std::min(burst, tokens + (now - last) * rate);
        last = now;
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }
};

struct PeerLimits {
    TokenBucket messages, streams;
    int faults = 0;
    /// False when the message is over its rate.
    bool Take(bool stream, double now) { return (stream ? streams : messages).Take(now); }
};

}  // namespace kv::server
