#pragma once
// The truck's door parts, listed for the door buttons. A truck without a given door points
// that reference at its "Dummy" object, which the door animation may turn harmlessly.
#include "platform/engine.h"

namespace kv {

class VehicleDoors : public Component {
public:
    Ref<Transform> PintuKiri;     ///< left door
    Ref<Transform> PintuDouble1;  ///< first leaf of a double door on the left, set by hand
    Ref<Transform> PintuDouble2;  ///< second leaf, set by hand
    Ref<Transform> PintuKanan;    ///< right door
    Ref<Transform> PintuAtas;     ///< engine cover
    Ref<Transform> PintuBawah;    ///< cargo door

    /// Authoring step: each of the four single doors from its named part, else "Dummy".
    void Generate();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("PintuKiri", &VehicleDoors::PintuKiri),
        InspectField("PintuDouble1", &VehicleDoors::PintuDouble1),
        InspectField("PintuDouble2", &VehicleDoors::PintuDouble2),
        InspectField("PintuKanan", &VehicleDoors::PintuKanan),
        InspectField("PintuAtas", &VehicleDoors::PintuAtas),
        InspectField("PintuBawah", &VehicleDoors::PintuBawah));
};

}  // namespace kv
