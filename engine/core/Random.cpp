// The one seedable random source and the ranges on top of it.
#include "engine/core/EngineInternal.h"

namespace kv {

// Generates repeatable pseudo-random numbers and shapes them into floats, integers and points. The
// Random functions share the engine's one generator, so every draw shifts what later callers get,
// and a seed repeats its results only for the same order of calls.
void RandomSource::Seed(uint32_t seed) {
    // splitmix32 spreads any seed, 0 included, over the whole state.
    uint32_t z = seed;
    for (auto& word : s_) {
        z += 0x9E3779B9u;
        uint32_t x = z;
        x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
        x = (x ^ (x >> 13)) * 0xC2B2AE35u;
        word = x ^ (x >> 16);
    }
}

uint32_t RandomSource::Next() {
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

void Random::InitState(uint32_t seed) { Engine::Current().internal().random.Seed(seed); }
float Random::value() {
    // The top 24 bits give 0 to 16777215, so both 0 and 1 can occur.
    return static_cast<float>(Engine::Current().internal().random.Next() >> 8) * (1.0f / 16777215.0f);
}
float Random::Range(float min, float max) { return min + (max - min) * value(); }
int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits so that max - min cannot overflow. max is excluded: for Range(-2, 3) the
    // span is 5, and a draw of 13 gives -2 + 3 = 1.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Engine::Current().internal().random.Next() % span));
}
// Redraws points outside the circle, which keeps the spread even but makes the number of draws
// vary.
Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        // Near-zero vectors are redrawn because they have no reliable direction.
        if (v.sqrMagnitude() > 1e-6f) return v.normalized();
    }
}

}  // namespace kv
