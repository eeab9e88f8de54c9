/*
 * Connects the button operations to the truck's lamps, the driver character and the cameras, and
 * switches between driving and walking. TakeDriver keeps the references in step with the current
 * truck and driver; Update calls it each frame before it refreshes the speed and two buttons.
 * TombolWalk and TombolRide are opposites: each checks its conditions, then swaps cameras and
 * controls and tells the character manager.
 */
#include "game/vehicle/ButtonManager.h"

#include "game/cameras/CameraController.h"
#include "game/character/CharacterCamera.h"
#include "game/character/CharacterManager.h"
#include "game/common/Visibility.h"
#include "game/lights/VehicleLamp.h"
#include "game/vehicle/TruckRecovery.h"

#include <cmath>

namespace kv {

void ButtonManager::Start() {
    // A truck that is already set is kept. This is the only search by tag here, so a truck that
    // arrives later has to be assigned to Player.
    if (!Player) Player = GameObject::FindWithTag("Player");
    if (Player) vehicleLamp = Player->GetComponent<VehicleLamp>();
    TakeDriver();
    Show(CharacterController, false);
    Show(VehicleController, true);
}

void ButtonManager::TakeDriver() {
    // The spawner may hand the truck over after this manager started (online, on joining a room).
    if (Player && (!audio_ || audio_->gameObject() != Player.get())) {
        // The kv:: is needed because the member VehicleController hides the class of the same name
        // here.
        vehicle_ = Player->GetComponent<kv::VehicleController>();
        audio_ = Player->GetComponent<VehicleAudio>();
        // Dropped so that the look-up further down runs again, after Driver has been brought up to
        // date.
        characterManager = nullptr;
    }
    // The truck's audio component decides who the driver is; a different Driver set here is
    // overwritten.
    if (audio_ && audio_->Driver != Driver) {
        Driver = audio_->Driver;
        characterManager = nullptr;
    }
    if (!characterManager && Driver) characterManager = Driver->GetComponent<CharacterManager>();
    if (characterCamera && Driver && characterCamera->target != Driver->transform())
        characterCamera->target = Driver->transform();
}

void ButtonManager::Update() {
    TakeDriver();
    // Truncation is toward zero, so 0.9 and -0.9 both become 0 and count as standing still. A
    // truck without the audio component also reads 0.
    Speed = audio_ ? static_cast<int>(std::trunc(audio_->Speed)) : 0;
    SensorButtonDriving = characterManager && characterManager->SensorButtonDriving;
    Show(tombolNaik, SensorButtonDriving);
    // TombolWalk truncates the speed the same way, so the button and its operation agree on what
    // standing still means.
    Show(tombolTurun, Speed == 0);
}

VehicleLamp* ButtonManager::Lamps(const char* operation) {
    // The spawner may hand the truck over after this manager started.
    if (!vehicleLamp && Player) vehicleLamp = Player->GetComponent<VehicleLamp>();
    if (!vehicleLamp) Log::Warning("[ButtonManager] {}: the truck has no lamp set", operation);
    return vehicleLamp.get();
}

// This and the eight lamp operations after it call the method of the same name on the lamp set;
// without one, Lamps logs the given name and nothing else happens.
void ButtonManager::TombolLampu() {
    if (auto* lamps = Lamps("TombolLampu")) lamps->TombolLampu();
}
void ButtonManager::TombolSignalLeft() {
    if (auto* lamps = Lamps("TombolSignalLeft")) lamps->TombolSignalLeft();
}
void ButtonManager::TombolSignalRight() {
    if (auto* lamps = Lamps("TombolSignalRight")) lamps->TombolSignalRight();
}
void ButtonManager::TombolHazard() {
    if (auto* lamps = Lamps("TombolHazard")) lamps->TombolHazard();
}
void ButtonManager::TombolBel() {
    if (auto* lamps = Lamps("TombolBel")) lamps->TombolBel();
}
void ButtonManager::TombolMundur() {
    if (auto* lamps = Lamps("TombolMundur")) lamps->TombolMundur();
}
void ButtonManager::TombolMundurOff() {
    if (auto* lamps = Lamps("TombolMundurOff")) lamps->TombolMundurOff();
}
void ButtonManager::TombolRem() {
    if (auto* lamps = Lamps("TombolRem")) lamps->TombolRem();
}
void ButtonManager::TombolRemOff() {
    if (auto* lamps = Lamps("TombolRemOff")) lamps->TombolRemOff();
}

void ButtonManager::TombolDancing(int gerakan) {
    // Refreshed here because a call may come before this frame's Update has seen a new truck or
    // driver.
    TakeDriver();
    if (!characterManager) {
        Log::Warning("[ButtonManager] TombolDancing({}): no character manager on the driver", gerakan);
        return;
    }
    characterManager->PlayDancing(gerakan);
}

void ButtonManager::TombolWalk() {
    TakeDriver();
    // The get-out button shows only at a standstill and only while seated; its operation holds
    // to the same, whoever calls it.
    if (audio_ && static_cast<int>(std::trunc(audio_->Speed)) != 0) {
        // Both refusals come before anything is switched, so cameras and controls stay as they
        // were.
        Log::Warning("[ButtonManager] TombolWalk: the truck is still moving; the driver stays in");
        return;
    }
    if (characterManager && !characterManager->Driving) {
        Log::Warning("[ButtonManager] TombolWalk: the driver is already out");
        return;
    }
    if (cameraController) cameraController->SetEnabled(false);
    if (characterCamera) characterCamera->SetEnabled(true);
    Show(CharacterController, true);
    Show(VehicleController, false);
    Show(tombolCrane, false);
    Show(Driver, true);
    // Without a character manager the view and controls have already changed over; only the
    // driver's own part is left out, with a warning.
    if (characterManager) characterManager->turunKendaraan();
    else Log::Warning("[ButtonManager] TombolWalk: no character manager on the driver");
    if (cameraController) cameraController->CameraFollow();
}

void ButtonManager::TombolReset() {
    // Looked up on each press, so it follows a truck that was replaced.
    auto* recovery = Player ? Player->GetComponent<TruckRecovery>() : nullptr;
    if (!recovery) {
        Log::Warning("[ButtonManager] TombolReset: no truck to reset");
        return;
    }
    recovery->ResetToRoad();
}

void ButtonManager::TombolRide() {
    TakeDriver();
    // The get-in button shows only in the truck's entry zone; its operation holds to the same.
    if (characterManager && (characterManager->Driving || !characterManager->SensorButtonDriving)) {
        Log::Warning("[ButtonManager] TombolRide: the driver is not at the truck's door");
        return;
    }
    if (cameraController) cameraController->SetEnabled(true);
    if (characterCamera) characterCamera->SetEnabled(false);
    if (cameraController) cameraController->CameraFollow();
    Show(CharacterController, false);
    Show(tombolCrane, true);
    if (characterManager) characterManager->naikKendaraan();
    else Log::Warning("[ButtonManager] TombolRide: no character manager on the driver");
    // The walking controls are hidden at once but the driving controls return 0.5 s later, so
    // neither set shows in between.
    Invoke("ShowDrivingControls", 0.5f, [this] { Show(VehicleController, true); });
}

void ButtonManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    // The inspector runs the same methods as any other caller, so the checks inside TombolWalk and
    // TombolRide hold for it too.
    in.Bind("TombolLampu", this, &ButtonManager::TombolLampu);
    in.Bind("TombolSignalLeft", this, &ButtonManager::TombolSignalLeft);
    in.Bind("TombolSignalRight", this, &ButtonManager::TombolSignalRight);
    in.Bind("TombolHazard", this, &ButtonManager::TombolHazard);
    in.Bind("TombolBel", this, &ButtonManager::TombolBel);
    in.Bind("TombolMundur", this, &ButtonManager::TombolMundur);
    in.Bind("TombolMundurOff", this, &ButtonManager::TombolMundurOff);
    in.Bind("TombolRem", this, &ButtonManager::TombolRem);
    in.Bind("TombolRemOff", this, &ButtonManager::TombolRemOff);
    in.Bind("TombolDancing", this, &ButtonManager::TombolDancing);
    in.Bind("TombolWalk", this, &ButtonManager::TombolWalk);
    in.Bind("TombolRide", this, &ButtonManager::TombolRide);
    in.Bind("TombolReset", this, &ButtonManager::TombolReset);
}

}  // namespace kv
