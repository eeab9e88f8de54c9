#pragma once
// The lamp set of a drivable truck: head lamps with their flare, the rear lamp (tail and brake
// lamp in one), the reverse lamp, the turn signals and hazard flashers, the horn and the reverse
// beeper. A lamp is lit when "_EMISSION" is enabled on its renderer's own material copy.
//
// Every button operation reads "GameType" when pressed: offline it changes this truck's lamps at
// once; online it sends the twin "RPC_..." call (buffered, so later joiners replay it) and the
// handler changes the lamps on every copy of the truck.
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/rendering.h"

#include <vector>

namespace kv {

class VehicleLamp : public Component, public RpcReceiver {
public:
    static constexpr int kLampLayer = 14;
    static constexpr float kBlinkPhase = 0.3f;       ///< seconds lit, then seconds dark
    static constexpr float kReverseRepeat = 1.2f;    ///< seconds between reverse beeps
    static constexpr float kSignalRepeat = 0.7f;     ///< seconds between AudioSignal ticks

    bool isShowing = false;  ///< head lamps on
    Ref<AudioSource> audioSource;
    AudioClipPtr hornClip;
    AudioClipPtr brakeClip;
    AudioClipPtr signalClip;   ///< the turn-signal tick
    AudioClipPtr reverseClip;  ///< the reverse beep
    Ref<GameObject> LampFlare;  ///< active exactly while the head lamps are on
    std::vector<Ref<Renderer>> HeadLamps;
    Ref<Renderer> RearLamp;     ///< tail and brake lamp
    Ref<Renderer> BrakeLamp;    ///< the same renderer as RearLamp; only its layer is set
    Ref<Renderer> ReverseLamp;
    Ref<Renderer> TurnSignalLeft;
    Ref<Renderer> TurnSignalRight;
    bool isKiri = false;    ///< left signal on
    bool isKanan = false;   ///< right signal on
    bool isHazard = false;  ///< hazard flashers on

    // Buttons.
    void TombolLampu();
    void TombolBel();
    void TombolMundur();
    void TombolMundurOff();
    void TombolRem();
    void TombolRemOff();
    void TombolSignalLeft();
    void TombolSignalRight();
    void TombolHazard();

    // Remote-call handlers: the same action on every copy of the truck.
    void RPC_Lampu() { ToggleHeadLamps(); }
    void RPC_Bel();
    void RPC_Mundur() { SetLit(ReverseLamp, true); }
    void RPC_MundurOff() { ReverseOff(); }
    void RPC_Rem() { SetLit(RearLamp, true); }
    void RPC_RemOff() { BrakeOff(); }
    void RPC_SignalLeft() { ToggleLeft(); }
    void RPC_SignalRight() { ToggleRight(); }
    void RPC_Hazard() { ToggleHazard(); }

    void SetEmission_HeadLamps(bool state);
    /// Beeps `reverseClip` now and every 1.2 s until the reverse lamp goes out.
    void AudioReverse();
    /// Ticks `signalClip` now and every 0.7 s; nothing stops it.
    void AudioSignal();
    void BlinkSignalLeft();
    void BlinkSignalRight();
    void BlinkHazard();

    /// Authoring step: the head lamps (renderers with a material named exactly "Lamp") and the
    /// named lamps, all on layer 14. Runs on the template while it is built.
    void Generate();

    /// Lit: "_EMISSION" is on in the renderer's own material. False for a missing renderer.
    static bool IsLit(const Renderer* renderer);

    void Awake() override;
    void Inspect(Inspector& inspector) override;

private:
    enum class Signal { Left, Right, Hazard };
    static void SetLit(const Ref<Renderer>& renderer, bool lit);
    void ToggleHeadLamps();
    void BrakeOff();
    void ReverseOff();
    void ToggleLeft();
    void ToggleRight();
    void ToggleHazard();
    void StartBlink(Signal signal);
    Sequence Blink(Signal signal);
    bool& FlagOf(Signal signal);
    /// Sends the call to `target`; false (with a warning) when the truck has no network view.
    bool Send(const char* rpc, RpcTarget target);
    /// Runs the offline or the online path by "GameType"; neither for any other value.
    template <class Offline, class Online>
    void ByMode(Offline offline, Online online);

    Ref<NetworkView> networkView_;
    bool blinking_[3] = {false, false, false};  // a blink sequence of that kind runs

    static constexpr auto inspected = InspectList(
        InspectField("isShowing", &VehicleLamp::isShowing),
        InspectField("audioSource", &VehicleLamp::audioSource),
        InspectField("LampFlare", &VehicleLamp::LampFlare),
        InspectField("RearLamp", &VehicleLamp::RearLamp),
        InspectField("BrakeLamp", &VehicleLamp::BrakeLamp),
        InspectField("ReverseLamp", &VehicleLamp::ReverseLamp),
        InspectField("TurnSignalLeft", &VehicleLamp::TurnSignalLeft),
        InspectField("TurnSignalRight", &VehicleLamp::TurnSignalRight),
        InspectField("isKiri", &VehicleLamp::isKiri),
        InspectField("isKanan", &VehicleLamp::isKanan),
        InspectField("isHazard", &VehicleLamp::isHazard));
};

}  // namespace kv
