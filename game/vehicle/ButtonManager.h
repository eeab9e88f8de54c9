#pragma once
// The button forwarder of the play scene: lamp and horn buttons to the truck's lamp set, the
// driving and walking control sets, and the get-in and get-out buttons.
#include "platform/engine.h"
#include "platform/vehicle_physics.h"

namespace kv {

class VehicleLamp;
class CameraController;
class CharacterCamera;
class CharacterManager;

class ButtonManager : public Component {
public:
    Ref<VehicleLamp> vehicleLamp;            ///< the truck's lamp set
    Ref<CameraController> cameraController;  ///< the driving camera rig
    Ref<CharacterCamera> characterCamera;    ///< the walking camera, once the character exists
    Ref<GameObject> Player;                  ///< the player's truck
    Ref<GameObject> Driver;
    Ref<CharacterManager> characterManager;
    Ref<GameObject> CharacterController;  ///< the walking control set
    Ref<GameObject> VehicleController;    ///< the driving control set
    Ref<GameObject> tombolNaik;
    Ref<GameObject> tombolTurun;
    Ref<GameObject> tombolCrane;
    bool SensorButtonDriving = false;
    int Speed = 0;

    void TombolLampu();
    void TombolSignalLeft();
    void TombolSignalRight();
    void TombolHazard();
    void TombolBel();
    void TombolMundur();
    void TombolMundurOff();
    void TombolRem();
    void TombolRemOff();
    void TombolDancing(int gerakan);
    void TombolWalk();
    void TombolRide();
    /// "Reset truck": the truck back on the nearest lane, at rest (TruckRecovery).
    void TombolReset();

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    /// The lamp set of the truck, taken from `Player` when it first is needed.
    VehicleLamp* Lamps(const char* operation);
    /// The truck's sound part, driver and driver's character manager, from `Player`.
    void TakeDriver();
    Ref<kv::VehicleController> vehicle_;
    Ref<VehicleAudio> audio_;

    static constexpr auto inspected = InspectList(
        InspectField("vehicleLamp", &ButtonManager::vehicleLamp),
        InspectField("cameraController", &ButtonManager::cameraController),
        InspectField("characterCamera", &ButtonManager::characterCamera),
        InspectField("Player", &ButtonManager::Player),
        InspectField("Driver", &ButtonManager::Driver),
        InspectField("characterManager", &ButtonManager::characterManager),
        InspectField("CharacterController", &ButtonManager::CharacterController),
        InspectField("VehicleController", &ButtonManager::VehicleController),
        InspectField("tombolNaik", &ButtonManager::tombolNaik),
        InspectField("tombolTurun", &ButtonManager::tombolTurun),
        InspectField("tombolCrane", &ButtonManager::tombolCrane),
        InspectField("SensorButtonDriving", &ButtonManager::SensorButtonDriving),
        InspectField("Speed", &ButtonManager::Speed));
};

}  // namespace kv
