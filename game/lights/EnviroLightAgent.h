#pragma once
// Shows or hides one light object as the night-light scheduler decides. It registers at its
// first start only: once disabled it keeps its last state and no longer follows the clock.
#include "platform/engine.h"

namespace kv {

class EnviroLightAgent final : public Component {
public:
    Ref<GameObject> targetLightObject;  ///< may be empty
    bool isOn = false;                  ///< the last state applied

    void ApplyState(bool turnOn);

    void Start() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("targetLightObject", &EnviroLightAgent::targetLightObject),
        InspectField("isOn", &EnviroLightAgent::isOn));
};

}  // namespace kv
