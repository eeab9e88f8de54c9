#pragma once
// The truck's wiper parts. Their animation and sound are bound by the scenes.
#include "platform/engine.h"

namespace kv {

class VehicleWiper : public Component {
public:
    Ref<GameObject> Wiper;       ///< the wiper assembly
    Ref<GameObject> WiperKiri;   ///< left arm
    Ref<GameObject> WiperKanan;  ///< right arm
    Ref<GameObject> SuaraWiper;  ///< the wiper sound object

    /// Authoring step: takes "Wiper" and sets it on the front face of this object's box
    /// collider, 1 m up; then the two arms and the sound object where they exist.
    void Generate();
    /// The wiper's sound stays off until the scene's wiper binding plays it.
    void Awake() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Wiper", &VehicleWiper::Wiper),
        InspectField("WiperKiri", &VehicleWiper::WiperKiri),
        InspectField("WiperKanan", &VehicleWiper::WiperKanan),
        InspectField("SuaraWiper", &VehicleWiper::SuaraWiper));
};

}  // namespace kv
