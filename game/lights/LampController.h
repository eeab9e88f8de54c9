#pragma once
// A purely local lamp scheme that swaps whole materials (off, yellow, white, red) and drives the
// dashboard's lamp indicators. Its turn signals show steadily yellow and activate `Reting`;
// only the indicators flash (0.2 s yellow, 0.2 s resting colour). No game mode, no remote calls.
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {

class VehicleLamp;

class LampController final : public Component {
public:
    /// The head lamps are on: one value for every LampController of the run.
    static inline const PerRun<bool> LampuOn{false};

    Ref<GameObject> player;         ///< the object tagged "Player", found at start
    Ref<VehicleLamp> vehicleLamp;   ///< its lamp set (kept only)
    Ref<Image> icon;                ///< not used
    Color originalColor = Color::white;  ///< the indicators' resting colour, from IndRetingKiri at start
    Color activeColor{1, 1, 1, 1};
    Color redColor{1, 0, 0, 1};  ///< not used
    Color yellowColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    Ref<Image> IndRetingKiri, IndRetingKanan, IndLampu, IndLampuJauh, IndParkir;
    Ref<GameObject> LampuJauh;           ///< high beam
    Ref<GameObject> LampuNyalaDepan;     ///< lit-lamp object at the front
    Ref<GameObject> LampuNyalaBelakang;  ///< lit-lamp object at the rear
    Ref<GameObject> Reting;              ///< active while a signal or the hazard is on
    Ref<Renderer> LampuDepan;
    Ref<Renderer> LampuBelakang, LampuBelakangG;
    Ref<Renderer> LampuRetingKiri, LampuRetingKanan, LampuRetingKiriG, LampuRetingKananG;
    Ref<Renderer> StroboLamp, StroboList;
    std::shared_ptr<Material> LampuMati, LampuKuning, LampuPutih, LampuMerah;
    std::shared_ptr<Material> LampuStroboOff, LampuStroboOn;
    /// Whether its clicking buttons click; off where the same press already clicks (the
    /// driving screen's lamp row also works the truck's lamps, whose signals click).
    bool playsClick = true;
    bool isAnim = false, isShowing = false, isNaik = false, isHazard = false, isKiri = false, isKanan = false,
         isStrobo = false;

    void TombolLampuUtama();
    void TombolLampuStrobo();
    void TombolLampuJauh();
    void TombolLampuJauhMati();
    void TombolLampuRem();
    void TombolLampuRemMati();
    void TombolLampuMundur();
    void TombolLampuMundurMati();
    void TombolLampuKiri();
    void TombolLampuKanan();
    void TombolLampuHazard();

    void Start() override;
    void Inspect(Inspector& inspector) override;

private:
    enum class Side { Left, Right, Hazard };
    Sequence Indicate(Side side);
    bool& FlagOf(Side side);
    void Signal(Side side);

    static constexpr auto inspected = InspectList(
        InspectField("LampuOn", &LampController::LampuOn),
        InspectField("player", &LampController::player),
        InspectField("vehicleLamp", &LampController::vehicleLamp),
        InspectField("originalColor", &LampController::originalColor),
        InspectField("IndRetingKiri", &LampController::IndRetingKiri),
        InspectField("IndRetingKanan", &LampController::IndRetingKanan),
        InspectField("IndLampu", &LampController::IndLampu),
        InspectField("IndLampuJauh", &LampController::IndLampuJauh),
        InspectField("Reting", &LampController::Reting),
        InspectField("isShowing", &LampController::isShowing),
        InspectField("isHazard", &LampController::isHazard),
        InspectField("isKiri", &LampController::isKiri),
        InspectField("isKanan", &LampController::isKanan),
        InspectField("isStrobo", &LampController::isStrobo),
        InspectField("icon", &LampController::icon),
        InspectField("activeColor", &LampController::activeColor),
        InspectField("redColor", &LampController::redColor),
        InspectField("yellowColor", &LampController::yellowColor),
        InspectField("IndParkir", &LampController::IndParkir),
        InspectField("LampuJauh", &LampController::LampuJauh),
        InspectField("LampuNyalaDepan", &LampController::LampuNyalaDepan),
        InspectField("LampuNyalaBelakang", &LampController::LampuNyalaBelakang),
        InspectField("LampuDepan", &LampController::LampuDepan),
        InspectField("LampuBelakang", &LampController::LampuBelakang),
        InspectField("LampuBelakangG", &LampController::LampuBelakangG),
        InspectField("LampuRetingKiri", &LampController::LampuRetingKiri),
        InspectField("LampuRetingKanan", &LampController::LampuRetingKanan),
        InspectField("LampuRetingKiriG", &LampController::LampuRetingKiriG),
        InspectField("LampuRetingKananG", &LampController::LampuRetingKananG),
        InspectField("StroboLamp", &LampController::StroboLamp),
        InspectField("StroboList", &LampController::StroboList));
};

}  // namespace kv
