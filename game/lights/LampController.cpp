/*
 * The button methods swap materials, show or hide objects and tint indicators. isShowing is this
 * controller's own head-lamp toggle, while LampuOn carries that state for the whole run; releasing
 * the brake, reverse or high beam reads LampuOn to choose the material the lamps fall back to.
 * Switching on left, right or hazard clears the other two flags, and those flags are also what
 * ends the flashing coroutines.
 */
#include "game/lights/LampController.h"

#include "game/common/Visibility.h"
#include "game/lights/ColorImg.h"
#include "game/lights/VehicleLamp.h"
#include "game/settings/SoundManager.h"

namespace kv {

namespace {

// A missing renderer or material leaves things as they are, so unassigned lamps are skipped.
void Swap(const Ref<Renderer>& renderer, const std::shared_ptr<Material>& material) {
    if (renderer && material) renderer->SetSharedMaterial(material);
}

}  // namespace

void LampController::Start() {
    player = GameObject::FindWithTag("Player");
    if (player) vehicleLamp = player->GetComponent<VehicleLamp>();
    // The tinted indicators all return to this one colour; without IndRetingKiri the field keeps
    // its value.
    if (IndRetingKiri) originalColor = IndRetingKiri->color();
}

void LampController::TombolLampuUtama() {
    isShowing = !isShowing;
    Show(LampuNyalaDepan, isShowing);
    Show(LampuNyalaBelakang, isShowing);
    LampuOn = isShowing;
    Swap(LampuDepan, isShowing ? LampuPutih : LampuMati);
    Swap(LampuBelakang, isShowing ? LampuMerah : LampuMati);
    Swap(LampuBelakangG, isShowing ? LampuMerah : LampuMati);
    Tint(IndLampu, isShowing ? activeColor : originalColor);
    // Every ColorImg found follows the head lamps: entry 1 when lit, 0 when dark.
    for (ColorImg* img : FindObjectsOfType<ColorImg>()) img->SetColor(isShowing ? 1 : 0);
    if (playsClick) SoundManager::playClick();
}

void LampController::TombolLampuStrobo() {
    isStrobo = !isStrobo;
    Swap(StroboLamp, isStrobo ? LampuStroboOn : LampuStroboOff);
    Swap(StroboList, isStrobo ? LampuStroboOn : LampuStroboOff);
}

void LampController::TombolLampuJauh() {
    Swap(LampuDepan, LampuPutih);
    Show(LampuJauh, true);
    // The front lit-lamp object gives way to the high beam only if it was showing;
    // TombolLampuJauhMati brings it back.
    if (isShowing) Show(LampuNyalaDepan, false);
    Tint(IndLampuJauh, activeColor);
    if (playsClick) SoundManager::playClick();
}

void LampController::TombolLampuJauhMati() {
    Show(LampuJauh, false);
    Tint(IndLampuJauh, originalColor);
    Swap(LampuDepan, LampuOn ? LampuPutih : LampuMati);
    if (isShowing) Show(LampuNyalaDepan, true);
}

void LampController::TombolLampuRem() {
    Show(LampuNyalaBelakang, true);
    Swap(LampuBelakang, LampuMerah);
    Swap(LampuBelakangG, LampuMerah);
}

void LampController::TombolLampuRemMati() {
    // Braking lights the rear whatever the head lamps do; on release it stays red only if LampuOn
    // is true.
    Show(LampuNyalaBelakang, LampuOn);
    Swap(LampuBelakang, LampuOn ? LampuMerah : LampuMati);
    Swap(LampuBelakangG, LampuOn ? LampuMerah : LampuMati);
}

// Only LampuBelakang turns white; LampuBelakangG keeps its material.
void LampController::TombolLampuMundur() { Swap(LampuBelakang, LampuPutih); }

void LampController::TombolLampuMundurMati() { Swap(LampuBelakang, LampuOn ? LampuMerah : LampuMati); }

// Returns a reference, so Signal can flip the flag in place and Indicate sees its current value on
// each pass.
bool& LampController::FlagOf(Side side) {
    switch (side) {
        case Side::Left: return isKiri;
        case Side::Right: return isKanan;
        case Side::Hazard: break;
    }
    return isHazard;
}

// With right on, pressing left darkens the right meshes, sets isKiri, lights the left meshes and
// clears isKanan; pressing left again clears isKiri, darkens the left meshes and hides Reting.
void LampController::Signal(Side side) {
    const bool left = side == Side::Left;
    // The other side's meshes go off first; then this side's follow the flag.
    Swap(left ? LampuRetingKanan : LampuRetingKiri, LampuMati);
    Swap(left ? LampuRetingKananG : LampuRetingKiriG, LampuMati);
    bool& flag = FlagOf(side);
    flag = !flag;
    const auto& lamp = left ? LampuRetingKiri : LampuRetingKanan;
    const auto& lampG = left ? LampuRetingKiriG : LampuRetingKananG;
    Swap(lamp, flag ? LampuKuning : LampuMati);
    Swap(lampG, flag ? LampuKuning : LampuMati);
    Show(Reting, flag);
    if (flag) {
        // Clearing the rival flags below ends their loops the next time those test their flag.
        StartCoroutine(Indicate(side));
        (left ? isKanan : isKiri) = false;
        isHazard = false;
    }
    if (playsClick) SoundManager::playClick();
}

void LampController::TombolLampuKiri() { Signal(Side::Left); }
void LampController::TombolLampuKanan() { Signal(Side::Right); }

void LampController::TombolLampuHazard() {
    isHazard = !isHazard;
    Show(Reting, isHazard);
    for (const auto* r : {&LampuRetingKiri, &LampuRetingKiriG, &LampuRetingKanan, &LampuRetingKananG})
        Swap(*r, isHazard ? LampuKuning : LampuMati);
    if (isHazard) {
        StartCoroutine(Indicate(Side::Hazard));
        isKiri = false;
        isKanan = false;
    }
    if (playsClick) SoundManager::playClick();
}

Sequence LampController::Indicate(Side side) {
    // Hazard is neither Left nor Right, so both tests hold and both indicators flash.
    const bool left = side != Side::Right, right = side != Side::Left;
    // Tested once per 0.4 s cycle, after the resting colour is back, so a loop's last tint is the
    // resting colour.
    while (FlagOf(side)) {
        if (left) Tint(IndRetingKiri, yellowColor);
        if (right) Tint(IndRetingKanan, yellowColor);
        co_await Wait(0.2f);
        if (left) Tint(IndRetingKiri, originalColor);
        if (right) Tint(IndRetingKanan, originalColor);
        co_await Wait(0.2f);
    }
}

void LampController::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("TombolLampuUtama", this, &LampController::TombolLampuUtama);
    in.Bind("TombolLampuStrobo", this, &LampController::TombolLampuStrobo);
    in.Bind("TombolLampuJauh", this, &LampController::TombolLampuJauh);
    in.Bind("TombolLampuJauhMati", this, &LampController::TombolLampuJauhMati);
    in.Bind("TombolLampuRem", this, &LampController::TombolLampuRem);
    in.Bind("TombolLampuRemMati", this, &LampController::TombolLampuRemMati);
    in.Bind("TombolLampuMundur", this, &LampController::TombolLampuMundur);
    in.Bind("TombolLampuMundurMati", this, &LampController::TombolLampuMundurMati);
    in.Bind("TombolLampuKiri", this, &LampController::TombolLampuKiri);
    in.Bind("TombolLampuKanan", this, &LampController::TombolLampuKanan);
    in.Bind("TombolLampuHazard", this, &LampController::TombolLampuHazard);
}

}  // namespace kv
