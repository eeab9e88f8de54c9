#pragma once
// Sounds a vehicle's horn when something is close in front of it: three rays from
// `raycastPoint` (1 m left, centre, 1 m right, the side ones splayed outward). After a honk it
// waits 2 to 5 s, counted down with the frame time, before it may honk again.
#include "platform/engine.h"

namespace kv {

class AudioSource;

class hornSensor : public Component {
public:
    static constexpr float kHornDistance = 8.0f;  ///< m, a hit must be closer than this

    Ref<Transform> raycastPoint;  ///< origin and orientation of the rays
    int layerMask = 0;            ///< what the rays can hit
    Ref<AudioSource> horn;        ///< the horn sound; may be missing
    float lentgh = 8.0f;          ///< m, ray length
    float waitingTime = 0.0f;     ///< s; the horn may sound only while this is 0
    float rotate = 0.0f;          ///< the last ray's splay (its local x per metre of length)
    float posisi = 0.0f;          ///< the last ray's local x offset, m

    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("raycastPoint", &hornSensor::raycastPoint),
        InspectField("layerMask", &hornSensor::layerMask),
        InspectField("horn", &hornSensor::horn),
        InspectField("lentgh", &hornSensor::lentgh),
        InspectField("waitingTime", &hornSensor::waitingTime),
        InspectField("rotate", &hornSensor::rotate),
        InspectField("posisi", &hornSensor::posisi));
};

}  // namespace kv
