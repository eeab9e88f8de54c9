#pragma once
// Shows the on-screen steering controls of the scheme chosen in the menu.
#include "platform/engine.h"

namespace kv {

class ControllerManager : public Component {
public:
    Ref<GameObject> SteeringWheel;  ///< the on-screen steering wheel
    Ref<GameObject> Arrows;         ///< the left/right steering buttons

    void Awake() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("SteeringWheel", &ControllerManager::SteeringWheel),
        InspectField("Arrows", &ControllerManager::Arrows));
};

}  // namespace kv
