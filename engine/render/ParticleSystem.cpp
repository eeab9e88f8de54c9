/*
 * Simulates particles on the CPU. Each Update() ages and moves the living ones, removes the
 * expired, and then, only while playing, emits new ones in a cone around the transform's up axis.
 * Stop() therefore lets existing particles finish, while Clear() removes them at once.
 */
#include "platform/rendering.h"

#include <cmath>

namespace kv {

float ParticleSystem::Next() {
    // xorshift32: cheap, and separate from the game's random sequence.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits give a value in [0, 1), which a float holds exactly. The state must never be
    // zero, or it would stay zero.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
    if (!playing_) elapsed_ = 0.0f;
    playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
    playing_ = false;
    particles_.clear();
    emitted_ = 0.0f;
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    elapsed_ += dt;
    if (!loop && elapsed_ >= duration) {
        playing_ = false;
        return;
    }
    // The fraction carries over: 50 per second over 0.05 s gives 2.5, so two are emitted and 0.5
    // waits.
    emitted_ += emissionRate * dt;
    Vector3 origin = transform()->position();
    Quaternion rotation = transform()->rotation();
    while (emitted_ >= 1.0f) {
        emitted_ -= 1.0f;
        // A full system still uses up its due particles, so none burst out later when room
        // appears.
        if (static_cast<int>(particles_.size()) >= maxParticles) continue;
        float spread = Next() * coneAngle * Mathf::Deg2Rad, around = Next() * 2.0f * Mathf::PI;
        Vector3 dir{std::sin(spread) * std::cos(around), std::cos(spread), std::sin(spread) * std::sin(around)};
        particles_.push_back({origin, rotation * dir * startSpeed, 0.0f, startLifetime});
    }
}

void ParticleSystem::Inspect(Inspector& inspector) {
    inspector.Field("isPlaying", isPlaying());
    inspector.Field("isEmitting", isEmitting());
    inspector.Field("particleCount", particleCount());
    InspectFields(inspector, *this, inspected);
    inspector.Bind("Play", this, &ParticleSystem::Play);
    inspector.Bind("Stop", this, &ParticleSystem::Stop);
}

}  // namespace kv
