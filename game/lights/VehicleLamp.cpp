/*
 * Turns a truck's button presses into lamp and sound changes, directly or by way of a network
 * call. A Tombol method hands two paths to ByMode: the offline one acts on this truck, the online
 * one goes through Send to the RPC_ handler of the same name. Lamp changes end in SetLit, which
 * switches a material keyword. The flashers are coroutines steered by isKiri, isKanan and
 * isHazard: a toggle sets the flags and asks for a sequence, and the sequence tests its own flag
 * before each flash. Awake must run before an online press, since it finds the view and registers
 * the handlers.
 */
#include "game/lights/VehicleLamp.h"

#include "game/common/GameMode.h"
#include "game/settings/SoundManager.h"

namespace kv {

namespace {

// Keeps a flag raised while a blink sequence lives; a sequence stopped with its object lowers it.
struct Running {
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    // Runs when the loop ends and also when the coroutine frame is destroyed at a co_await. Were
    // the flag left raised, StartBlink would refuse that signal from then on.
    ~Running() { flag_ = false; }
    // A copy's destructor would lower the flag while the first object still stands for a live
    // sequence.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& flag_;
};

}  // namespace

void VehicleLamp::Awake() {
    networkView_ = GetComponent<NetworkView>();
    // These names must match the strings the buttons pass to Send letter for letter; the compiler
    // does not tie the two together.
    rpcs.Register("RPC_Lampu", &VehicleLamp::RPC_Lampu);
    rpcs.Register("RPC_Bel", &VehicleLamp::RPC_Bel);
    rpcs.Register("RPC_Mundur", &VehicleLamp::RPC_Mundur);
    rpcs.Register("RPC_MundurOff", &VehicleLamp::RPC_MundurOff);
    rpcs.Register("RPC_Rem", &VehicleLamp::RPC_Rem);
    rpcs.Register("RPC_RemOff", &VehicleLamp::RPC_RemOff);
    rpcs.Register("RPC_SignalLeft", &VehicleLamp::RPC_SignalLeft);
    rpcs.Register("RPC_SignalRight", &VehicleLamp::RPC_SignalRight);
    rpcs.Register("RPC_Hazard", &VehicleLamp::RPC_Hazard);
}

// The buttons ignore the result, so an online press without a view leaves the lamps as they were.
bool VehicleLamp::Send(const char* rpc, RpcTarget target) {
    if (!networkView_) {
        Log::Warning("[VehicleLamp] {}: the truck has no network view; {} is not sent", gameObject()->name(), rpc);
        return false;
    }
    networkView_->RPC(rpc, target);
    return true;
}

// Whichever callable is chosen runs before this returns, so the buttons may pass lambdas that
// capture this and their locals.
template <class Offline, class Online>
void VehicleLamp::ByMode(Offline offline, Online online) {
    switch (CurrentGameMode()) {
        case GameMode::Offline: offline(); break;
        case GameMode::Online: online(); break;
        case GameMode::Neither: break;
    }
}

// ---- buttons

void VehicleLamp::TombolLampu() {
    // AllBuffered includes the sender, so this truck toggles through RPC_Lampu too; toggling here
    // as well would flip it straight back. A later joiner replays each press: three give on, off,
    // on.
    ByMode([this] { ToggleHeadLamps(); }, [this] { Send("RPC_Lampu", RpcTarget::AllBuffered); });
}

void VehicleLamp::TombolBel() {
    auto play = [this] {
        if (audioSource) audioSource->PlayOneShot(hornClip, 1.0f);
    };
    // The presser hears the horn at once at full volume and the others get it at 0.8 from RPC_Bel;
    // the Others target keeps it from sounding twice here.
    ByMode(play, [this, play] {
        play();
        Send("RPC_Bel", RpcTarget::OthersBuffered);
    });
}

void VehicleLamp::TombolMundur() {
    // Lights the lamp only; the beeps start through AudioReverse, while the off action ends both.
    ByMode([this] { SetLit(ReverseLamp, true); }, [this] { Send("RPC_Mundur", RpcTarget::AllBuffered); });
}

void VehicleLamp::TombolMundurOff() {
    ByMode([this] { ReverseOff(); }, [this] { Send("RPC_MundurOff", RpcTarget::AllBuffered); });
}

void VehicleLamp::TombolRem() {
    ByMode(
        [this] {
            // With the head lamps on this renderer is already lit as the tail lamp, so the press
            // then changes no light.
            SetLit(RearLamp, true);
            if (audioSource) audioSource->PlayOneShot(brakeClip, 0.5f);
        },
        [this] { Send("RPC_Rem", RpcTarget::AllBuffered); });
}

void VehicleLamp::TombolRemOff() {
    ByMode([this] { BrakeOff(); }, [this] { Send("RPC_RemOff", RpcTarget::AllBuffered); });
}

void VehicleLamp::TombolSignalLeft() {
    ByMode([this] { ToggleLeft(); }, [this] { Send("RPC_SignalLeft", RpcTarget::AllBuffered); });
    // Outside ByMode, so the click sounds in whatever mode, and only where the button was pressed:
    // the handlers do not play it.
    SoundManager::playClick();
}

void VehicleLamp::TombolSignalRight() {
    ByMode([this] { ToggleRight(); }, [this] { Send("RPC_SignalRight", RpcTarget::AllBuffered); });
    SoundManager::playClick();
}

void VehicleLamp::TombolHazard() {
    ByMode([this] { ToggleHazard(); }, [this] { Send("RPC_Hazard", RpcTarget::AllBuffered); });
    SoundManager::playClick();
}

void VehicleLamp::RPC_Bel() {
    if (audioSource) audioSource->PlayOneShot(hornClip, 0.8f);
}

// ---- lamps

bool VehicleLamp::IsLit(const Renderer* renderer) {
    // The own copy, once lighting made one; before that the template's material tells.
    if (!renderer || renderer->sharedMaterials().empty()) return false;
    // Read through sharedMaterials() because a mere query must not create the copy that material()
    // makes in SetLit. Only the first material counts.
    const auto& m = renderer->sharedMaterials().front();
    return m && m->IsKeywordEnabled("_EMISSION");
}

void VehicleLamp::SetLit(const Ref<Renderer>& renderer, bool lit) {
    // A truck without this lamp simply has nothing to light.
    if (!renderer) return;
    // The renderer's own copy: switching the shared material would light every truck that uses it.
    Material* m = renderer->material();
    if (!m) return;
    if (lit) m->EnableKeyword("_EMISSION");
    else m->DisableKeyword("_EMISSION");
}

void VehicleLamp::SetEmission_HeadLamps(bool state) {
    for (const auto& lamp : HeadLamps) SetLit(lamp, state);
}

void VehicleLamp::ToggleHeadLamps() {
    // Flipped first; the flare, the head lamps and the rear lamp then all follow this one value
    // and cannot drift apart.
    isShowing = !isShowing;
    if (LampFlare) LampFlare->SetActive(isShowing);
    SetEmission_HeadLamps(isShowing);
    SetLit(RearLamp, isShowing);  // the tail lamp; going out also while the brake is held
}

void VehicleLamp::BrakeOff() {
    // While the head lamps are on, the rear lamp has to stay lit as the tail lamp, so releasing
    // the brake changes nothing.
    if (!isShowing) SetLit(RearLamp, false);
}

void VehicleLamp::ReverseOff() {
    SetLit(ReverseLamp, false);
    // The name must equal the one AudioReverse gives to Invoke. This drops the pending beep and so
    // breaks the chain; a beep already playing is not cut short.
    CancelInvoke("AudioReverse");
}

void VehicleLamp::AudioReverse() {
    if (audioSource) {
        audioSource->clip = reverseClip;
        audioSource->loop = false;
        audioSource->Play();
    }
    // Each beep schedules the next one, outside the source check, so the chain goes on even while
    // there is no audio source.
    Invoke("AudioReverse", kReverseRepeat, [this] { AudioReverse(); });
}

// The flashers do not depend on this chain: Blink plays signalClip itself with each flash.
void VehicleLamp::AudioSignal() {
    if (audioSource) {
        audioSource->clip = signalClip;
        audioSource->loop = false;
        audioSource->Play();
    }
    Invoke("AudioSignal", kSignalRepeat, [this] { AudioSignal(); });
}

// ---- signals

bool& VehicleLamp::FlagOf(Signal signal) {
    switch (signal) {
        case Signal::Left: return isKiri;
        case Signal::Right: return isKanan;
        case Signal::Hazard: break;
    }
    return isHazard;
}

// As long as the flags change only through the toggles, at most one of the three is true. With the
// right signal on, a press here sets isKiri and clears isKanan: the left sequence starts now,
// while the right one finishes its flash, up to 0.6 s, and stops at its loop test.
void VehicleLamp::ToggleLeft() {
    isKiri = !isKiri;
    if (!isKiri) return;  // the running sequence ends at its next on-step
    isKanan = false;
    isHazard = false;
    BlinkSignalLeft();
}

void VehicleLamp::ToggleRight() {
    isKanan = !isKanan;
    if (!isKanan) return;
    isKiri = false;
    isHazard = false;
    BlinkSignalRight();
}

void VehicleLamp::ToggleHazard() {
    isHazard = !isHazard;
    if (!isHazard) return;
    // isHazard must already be true here, since the loop tests it on entry. The side flags can be
    // cleared afterwards because the hazard sequence does not read them.
    BlinkHazard();
    isKiri = false;
    isKanan = false;
}

// These three do not raise the flag themselves; called while it is false, the sequence ends at its
// first test without a flash.
void VehicleLamp::BlinkSignalLeft() { StartBlink(Signal::Left); }
void VehicleLamp::BlinkSignalRight() { StartBlink(Signal::Right); }
void VehicleLamp::BlinkHazard() { StartBlink(Signal::Hazard); }

// Left switched off and on again within one 0.6 s turn finds blinking_[0] still true, so no second
// sequence starts to flip the lamp out of step.
void VehicleLamp::StartBlink(Signal signal) {
    // Switched on again before the last sequence reached its ending on-step: that one carries on.
    if (blinking_[static_cast<int>(signal)]) return;
    StartCoroutine(Blink(signal));
}

// One turn is 0.3 s lit plus 0.3 s dark. The flag is tested only at the top, so switching off lets
// the turn finish and the sequence ends having put its lamps out.
Sequence VehicleLamp::Blink(Signal signal) {
    Running running(blinking_[static_cast<int>(signal)]);
    // Each side is ruled out only by the opposite signal: Left gives true and false, Hazard gives
    // true for both.
    const bool left = signal != Signal::Right, right = signal != Signal::Left;
    const float volume = signal == Signal::Hazard ? 0.5f : 0.3f;
    while (FlagOf(signal)) {
        if (left) SetLit(TurnSignalLeft, true);
        if (right) SetLit(TurnSignalRight, true);
        if (audioSource) audioSource->PlayOneShot(signalClip, volume);
        co_await Wait(kBlinkPhase);
        if (left) SetLit(TurnSignalLeft, false);
        if (right) SetLit(TurnSignalRight, false);
        co_await Wait(kBlinkPhase);
    }
}

// ---- authoring

void VehicleLamp::Generate() {
    // Emptied first, so that running this again rebuilds the list instead of doubling it.
    HeadLamps.clear();
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(/*includeInactive=*/true)) {
        for (const auto& m : r->sharedMaterials()) {
            if (!m || m->name != "Lamp") continue;
            HeadLamps.emplace_back(r);
            r->gameObject()->SetLayer(kLampLayer);
            // One match is enough; without the break a mesh with two "Lamp" materials would be
            // listed twice.
            break;
        }
    }
    // Searches the scene by name, not this truck's children. A name that is not found gives null,
    // which SetLit and IsLit accept.
    auto find = [](const char* name) -> Renderer* {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Renderer>() : nullptr;
    };
    RearLamp = find("RearLamp");
    BrakeLamp = find("RearLamp");
    ReverseLamp = find("ReverseLamp");
    TurnSignalLeft = find("TurnSignalLeft");
    TurnSignalRight = find("TurnSignalRight");
    for (Renderer* r : {RearLamp.get(), BrakeLamp.get(), ReverseLamp.get(), TurnSignalLeft.get(), TurnSignalRight.get()})
        if (r) r->gameObject()->SetLayer(kLampLayer);
    Log::Info("[VehicleLamp] Generate selesai — ditemukan {} mesh dengan material 'Lamp'.", HeadLamps.size());
}

void VehicleLamp::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("hornClip", hornClip ? hornClip->name() : std::string());
    in.Field("brakeClip", brakeClip ? brakeClip->name() : std::string());
    in.Field("signalClip", signalClip ? signalClip->name() : std::string());
    in.Field("reverseClip", reverseClip ? reverseClip->name() : std::string());
    in.BeginList("HeadLamps");
    for (const auto& r : HeadLamps) in.Field("", r);
    in.EndList();
    in.BeginObject("lit");
    // The first head lamp speaks for all, since SetEmission_HeadLamps switches them together; the
    // empty test must come before front().
    in.Field("HeadLamps", !HeadLamps.empty() && IsLit(HeadLamps.front()));
    in.Field("RearLamp", IsLit(RearLamp));
    in.Field("ReverseLamp", IsLit(ReverseLamp));
    in.Field("TurnSignalLeft", IsLit(TurnSignalLeft));
    in.Field("TurnSignalRight", IsLit(TurnSignalRight));
    in.EndObject();
    in.Bind("TombolLampu", this, &VehicleLamp::TombolLampu);
    in.Bind("TombolBel", this, &VehicleLamp::TombolBel);
    in.Bind("TombolMundur", this, &VehicleLamp::TombolMundur);
    in.Bind("TombolMundurOff", this, &VehicleLamp::TombolMundurOff);
    in.Bind("TombolRem", this, &VehicleLamp::TombolRem);
    in.Bind("TombolRemOff", this, &VehicleLamp::TombolRemOff);
    in.Bind("TombolSignalLeft", this, &VehicleLamp::TombolSignalLeft);
    in.Bind("TombolSignalRight", this, &VehicleLamp::TombolSignalRight);
    in.Bind("TombolHazard", this, &VehicleLamp::TombolHazard);
    in.Bind("AudioReverse", this, &VehicleLamp::AudioReverse);
    in.Bind("AudioSignal", this, &VehicleLamp::AudioSignal);
}

}  // namespace kv
