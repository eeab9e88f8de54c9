/*
 * Decides from the hour of day whether lights belong on and passes each change of that decision to
 * the registered agents. Enabling the claimed instance checks at once, then starts a loop that
 * repeats the check; disabling stops it. Both ways of reaching an agent rest on lastState:
 * ApplyNow compares against it to stay silent between changes, and Register hands it to a
 * newcomer, which would otherwise wait for the next change.
 */
#include "game/lights/EnviroLightManager.h"

#include "game/lights/EnviroLightAgent.h"
#include "platform/sky.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace kv {

namespace {

double DeviceHour() {
    std::time_t now = std::chrono::system_clock::to_time_t(Time::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0;
}

}  // namespace

void EnviroLightManager::Awake() { ClaimInstance(Instance, this); }

void EnviroLightManager::OnDestroy() {
    // A duplicate being destroyed must not clear the real instance.
    if (Instance.get() == this) Instance = nullptr;
}

void EnviroLightManager::OnEnable() {
    if (Instance.get() != this) return;  // a second scheduler, on its way out
    ApplyNow();
    if (loop) StopCoroutine(loop);
    loop = StartCoroutine(CheckLoop());
}

void EnviroLightManager::OnDisable() {
    if (loop) StopCoroutine(loop);
    loop = {};
}

Sequence EnviroLightManager::CheckLoop() {
    // Read once per loop, so a changed interval takes effect only after the next enable.
    const float interval = std::max(checkIntervalSeconds, 0.05f);
    while (true) {
        co_await Wait(interval);
        ApplyNow();
    }
}

void EnviroLightManager::Register(EnviroLightAgent* agent) {
    EnviroLightManager* m = Instance.get();
    if (!m || !agent) return;
    // Registering twice adds no second entry but still reapplies the state.
    if (std::none_of(m->agents.begin(), m->agents.end(), [agent](const auto& a) { return a.get() == agent; }))
        m->agents.emplace_back(agent);
    agent->ApplyState(m->lastState);
}

void EnviroLightManager::Unregister(EnviroLightAgent* agent) {
    EnviroLightManager* m = Instance.get();
    if (!m) return;
    std::erase_if(m->agents, [agent](const auto& a) { return a.get() == agent; });
}

double EnviroLightManager::GetCurrentHour() {
    if (Sky* sky = Sky::instance()) {
        SkyTime t = sky->GetTime();
        return t.hour + t.minute / 60.0 + t.second / 3600.0;
    }
    return DeviceHour();
}

bool EnviroLightManager::IsWithin(double now, double onAt, double offAt) {
    if (std::fabs(onAt - offAt) < 0.0001) return true;
    if (onAt < offAt) return onAt <= now && now < offAt;
    // Wrapped window: with 17 to 5, hour 23 passes the first test and 3 the second, while 12 fails
    // both.
    return now >= onAt || now < offAt;
}

void EnviroLightManager::ApplyNow() {
    const double now = GetCurrentHour();
    const double onAt = onHour + onMinute / 60.0, offAt = offHour + offMinute / 60.0;
    const bool turnOn = IsWithin(now, onAt, offAt);
    if (logCurrentTime)
        Log::Info("[EnviroLightManager] {:05.2f}h => ON={} (range {:05.2f}-{:05.2f})", now, turnOn ? "True" : "False",
                  onAt, offAt);
    if (turnOn == lastState) return;
    // Stored before the agents are told, so one registering meanwhile gets the new state; looping
    // over a copy stays valid if the list changes.
    lastState = turnOn;
    // Agents destroyed without being disabled stay listed and are skipped.
    const auto snapshot = agents;
    for (const auto& agent : snapshot)
        if (agent) agent->ApplyState(turnOn);
}

void EnviroLightManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("agents", static_cast<int>(agents.size()));
    in.Field("currentHour", GetCurrentHour());
    in.Bind("ApplyNow", this, &EnviroLightManager::ApplyNow);
}

}  // namespace kv
