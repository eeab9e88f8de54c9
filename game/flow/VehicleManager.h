#pragma once
// On every truck: switches its networking and sound parts on or off for the scene and the
// game mode it finds itself in (the menu's display truck is silent and offline).
#include "platform/engine.h"

namespace kv {

class VehicleAudio;
class NetworkView;
class VehicleNetwork;

class VehicleManager : public Component {
public:
    Ref<GameObject> Audio;             ///< the truck's extra sound sources
    Ref<VehicleAudio> vehicleAudio;    ///< taken from the truck
    Ref<NetworkView> networkView;      ///< taken from the truck
    Ref<VehicleNetwork> vehicleNetwork;///< taken from the truck
    Ref<GameObject> Online;            ///< online-only parts, such as the name tag
    Ref<GameObject> ReflectionProbe;

    void Awake() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Audio", &VehicleManager::Audio),
        InspectField("vehicleAudio", &VehicleManager::vehicleAudio),
        InspectField("networkView", &VehicleManager::networkView),
        InspectField("vehicleNetwork", &VehicleManager::vehicleNetwork),
        InspectField("Online", &VehicleManager::Online),
        InspectField("ReflectionProbe", &VehicleManager::ReflectionProbe));
};

}  // namespace kv
