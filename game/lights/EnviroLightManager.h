#pragma once
// The scene's night-light scheduler: checks the time of day (the sky's clock, or the device's
// when there is no sky) every `checkIntervalSeconds` and tells the registered agents when the
// decision "inside the lights-on window" changes. The window may wrap midnight.
#include "platform/engine.h"

#include <vector>

namespace kv {

class EnviroLightAgent;

class EnviroLightManager final : public Component {
public:
    static inline const PerRun<Ref<EnviroLightManager>> Instance;

    int onHour = 17, onMinute = 0;   ///< start of the lights-on window
    int offHour = 5, offMinute = 0;  ///< end of the window
    float checkIntervalSeconds = 1.0f;  ///< seconds between checks; at least 0.05 is used
    bool logCurrentTime = false;        ///< log every check
    std::vector<Ref<EnviroLightAgent>> agents;
    bool lastState = false;  ///< the last decision sent to the agents

    /// Act on the current Instance; nothing when there is none.
    static void Register(EnviroLightAgent* agent);
    static void Unregister(EnviroLightAgent* agent);

    /// One check: the window against the current hour, and the agents told of a change.
    void ApplyNow();
    /// Hours since midnight, with fractions.
    static double GetCurrentHour();
    /// Whether `now` lies in the window from `onAt` to `offAt` (hours); always when they are equal.
    static bool IsWithin(double now, double onAt, double offAt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence CheckLoop();
    SequenceHandle loop;

    static constexpr auto inspected = InspectList(
        InspectField("onHour", &EnviroLightManager::onHour),
        InspectField("onMinute", &EnviroLightManager::onMinute),
        InspectField("offHour", &EnviroLightManager::offHour),
        InspectField("offMinute", &EnviroLightManager::offMinute),
        InspectField("checkIntervalSeconds", &EnviroLightManager::checkIntervalSeconds),
        InspectField("logCurrentTime", &EnviroLightManager::logCurrentTime),
        InspectField("lastState", &EnviroLightManager::lastState));
};

}  // namespace kv
