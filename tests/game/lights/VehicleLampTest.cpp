// The truck's lamp set on the real truck template in the play scene: signals, hazard, brake and
// tail lamp, reverse beeper, the game-mode paths and the authoring step.
#include "tests/support/GameFixture.h"

#include "engine/audio/AudioRecorder.h"
#include "game/lights/VehicleLamp.h"

#include <algorithm>

namespace kv {
namespace {

// The lamp set's button methods are called on the play scene's truck, and the outcome is read from
// three places: the lit state of the renderers, the on/off flags, and the sounds an AudioRecorder
// collects. Each test of this fixture starts with Drive, which fills in the lamp pointer. Signals
// and hazard blink over time and check their flags between blinks, so a flag changes at once while
// its lamp may follow later. The GameType preference decides which path a button takes. Two
// further tests build a truck by hand to cover Generate and absent lamps.
class VehicleLampTest : public test::GameFixture {
protected:
    // A test that needs another game type changes the preference after this call, since the scene
    // opened here is the offline one that spawns the truck.
    void Drive() {
        OpenPlay("Offline");
        engine->TickFrames(2);
        lamp = FindObjectOfType<VehicleLamp>();
        ASSERT_NE(lamp, nullptr) << "the player's truck carries a lamp set";
        // The template's own lamps are all dark, so every change below is the lamp set's doing.
        ASSERT_FALSE(Lit(lamp->TurnSignalLeft) || Lit(lamp->TurnSignalRight) || Lit(lamp->RearLamp));
    }
    static bool Lit(const Ref<Renderer>& r) { return VehicleLamp::IsLit(r.get()); }
    /// The lit state of a lamp sampled every frame for `seconds`, from now.
    std::vector<bool> Sample(const Ref<Renderer>& r, double seconds) {
        std::vector<bool> out;
        for (double t = 0; t < seconds; t += engine->frameDelta()) {
            // Reading comes before the tick, so the first entry is the state at the moment of the
            // call.
            out.push_back(Lit(r));
            engine->Tick();
        }
        return out;
    }
    // Counts the changes from dark to lit, and a lamp already lit in the first sample as one
    // flash: lit, lit, dark, lit gives 2.
    static int Flashes(const std::vector<bool>& lit) {
        int n = lit.empty() ? 0 : lit[0];
        for (std::size_t i = 1; i < lit.size(); ++i) n += lit[i] && !lit[i - 1];
        return n;
    }
    // The volume tells the two users of the same clip apart: a signal ticks at 0.3, the hazard at
    // 0.5.
    int Ticks(const AudioRecorder& rec, float volume) const {
        return static_cast<int>(std::count_if(rec.played.begin(), rec.played.end(), [&](const PlayedSound& s) {
            return s.clip == "TurnSignal" && s.kind == "PlayOneShot" && std::abs(s.volume - volume) < 1e-3f;
        }));
    }

    VehicleLamp* lamp = nullptr;
};

TEST_F(VehicleLampTest, LeftThenRightTheRightBlinksAtOnceTheLeftEndsItsLitPhase) {
    Drive();
    lamp->TombolSignalLeft();
    EXPECT_TRUE(Lit(lamp->TurnSignalLeft));
    engine->RunFor(0.1);
    lamp->TombolSignalRight();
    EXPECT_TRUE(Lit(lamp->TurnSignalRight)) << "the right lamp lights at once";
    EXPECT_TRUE(Lit(lamp->TurnSignalLeft)) << "the left lamp finishes its lit phase";
    EXPECT_FALSE(lamp->isKiri);
    // This is 0.35 s after the left press, just past the end of its 0.3 s lit phase. The 2 s
    // sampled next span more than three blink periods, so a left sequence still running would
    // show.
    engine->RunFor(0.25);
    auto left = Sample(lamp->TurnSignalLeft, 2.0);
    EXPECT_EQ(std::count(left.begin(), left.end(), true), 0) << "and then stays dark";
    EXPECT_TRUE(lamp->isKanan);
}

TEST_F(VehicleLampTest, HazardOverARunningSignalBlinksBothWithTheLouderTick) {
    Drive();
    AudioRecorder rec(*engine);
    lamp->TombolSignalLeft();
    // At 0.4 s the left lamp is in its dark half: it has ticked at 0 and would tick again at 0.6.
    // The hazard press clears its flag before then, which is why only one quiet tick is counted.
    engine->RunFor(0.4);
    lamp->TombolHazard();
    EXPECT_FALSE(lamp->isKiri);
    EXPECT_TRUE(lamp->isHazard);
    engine->RunFor(0.6);  // the left sequence meets its cleared flag and ends
    std::vector<bool> l, r;
    for (int i = 0; i < 120; ++i) {
        l.push_back(Lit(lamp->TurnSignalLeft));
        r.push_back(Lit(lamp->TurnSignalRight));
        engine->Tick();
    }
    EXPECT_EQ(l, r) << "both lamps blink together";
    EXPECT_EQ(Flashes(l), 4);  // 2 s at a 0.6 s period: flashes at 0, 0.6, 1.2, 1.8 (from the hazard's start)
    EXPECT_EQ(Ticks(rec, 0.3f), 1) << "the left signal ticked once";
    // Sampling began 0.6 s after the hazard press, but the recorder also heard the tick at the
    // press itself: 0, 0.6, 1.2, 1.8 and 2.4 s make five.
    EXPECT_GE(Ticks(rec, 0.5f), 5);
}

TEST_F(VehicleLampTest, ASignalSwitchedOffAndOnWithinOneBlinkKeepsOneSequence) {
    Drive();
    AudioRecorder rec(*engine);
    lamp->TombolSignalLeft();
    engine->RunFor(0.1);
    lamp->TombolSignalLeft();
    engine->RunFor(0.1);
    // The three presses at 0, 0.1 and 0.2 s all fall in the first lit phase, before the running
    // sequence looks at its flag again. This press must let that sequence go on; starting a second
    // one would add flashes and ticks.
    lamp->TombolSignalLeft();
    EXPECT_TRUE(lamp->isKiri);
    auto lit = Sample(lamp->TurnSignalLeft, 2.7);  // 0.2 .. 2.9 s after the first press
    // Flashes start at 0, 0.6, 1.2, 1.8, 2.4: the four after the first fall in the window.
    EXPECT_EQ(Flashes(lit), 4 + 1) << "the first, still lit at the window's start, and four more";
    EXPECT_EQ(Ticks(rec, 0.3f), 5) << "one tick per flash";
    // Lit and dark for 0.3 s each.
    int litFrames = static_cast<int>(std::count(lit.begin(), lit.end(), true));
    // At 60 frames a second the window holds about 162 samples. The lamp is lit for the remaining
    // 0.1 s of the first flash and four times 0.3 s, 1.3 s or about 78 samples, within 75 ± 6.
    EXPECT_NEAR(litFrames, static_cast<int>(lit.size()) / 2 - 6, 6);
}

TEST_F(VehicleLampTest, TheRearLampIsBothBrakeAndTailLamp) {
    struct Case {
        const char* name;
        bool headLamps;
        bool headLampsOffWhileBraking;
        bool litWhileBraking, litAfterRelease;
    };
    const Case cases[] = {
        {"head lamps on: lit as tail lamp after release", true, false, true, true},
        {"head lamps off: dark after release", false, false, true, false},
        {"head lamps off while braking: dark at once and after release", true, true, false, false},
    };
    Drive();
    for (const Case& c : cases) {
        // TombolLampu is a toggle and the truck keeps its state from row to row, so it is pressed
        // only when the head lamps differ from what the row asks for.
        if (lamp->isShowing != c.headLamps) lamp->TombolLampu();
        lamp->TombolRem();
        // Switching the head lamps off darkens the shared rear lamp even with the brake held.
        if (c.headLampsOffWhileBraking) lamp->TombolLampu();
        EXPECT_EQ(Lit(lamp->RearLamp), c.litWhileBraking) << c.name;
        // Releasing the brake returns the lamp to the head lamps' state: lit in the first row,
        // where isShowing is true, dark in the other two.
        lamp->TombolRemOff();
        EXPECT_EQ(Lit(lamp->RearLamp), c.litAfterRelease) << c.name;
    }
}

TEST_F(VehicleLampTest, HeadLampsLightTheirMeshesTheTailLampAndTheBeams) {
    Drive();
    ASSERT_EQ(lamp->HeadLamps.size(), 1u);
    ASSERT_TRUE(lamp->LampFlare);
    EXPECT_FALSE(lamp->LampFlare->activeSelf());
    lamp->TombolLampu();
    EXPECT_TRUE(Lit(lamp->HeadLamps[0]));
    EXPECT_TRUE(Lit(lamp->RearLamp));
    EXPECT_TRUE(lamp->LampFlare->activeSelf());
    auto* beam = lamp->LampFlare->GetComponentInChildren<Light>();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->type, LightType::Spot);
    // For unit vectors a dot product above 0.9 means the beam lies within about 26 degrees of the
    // truck's forward direction, which leaves room for the downward tilt.
    EXPECT_GT(Vector3::Dot(beam->transform()->forward(), lamp->transform()->forward()), 0.9f);
    EXPECT_LT(beam->transform()->forward().y, 0.0f) << "aimed down at the road";
    // The lamp's own material copy, not the shared one: the other trucks' lamps stay dark.
    EXPECT_NE(lamp->HeadLamps[0]->sharedMaterials()[0]->name.find("(Instance)"), std::string::npos);
    lamp->TombolLampu();
    EXPECT_FALSE(Lit(lamp->HeadLamps[0]));
    EXPECT_FALSE(lamp->LampFlare->activeSelf());
}

TEST_F(VehicleLampTest, SoundsOfTheButtonsAndTheReverseBeeper) {
    Drive();
    AudioRecorder rec(*engine);
    lamp->TombolRem();
    lamp->TombolBel();
    lamp->TombolSignalRight();
    // The second press switches the signal off again, so no blinking runs on into the beeper part.
    lamp->TombolSignalRight();
    // Gives the volume of the first matching sound, or -1 if the clip was not played, which equals
    // none of the expected volumes.
    auto volumeOf = [&](const char* clip) {
        for (const auto& s : rec.played)
            if (s.clip == clip) return s.volume;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(volumeOf("Brake"), 0.5f);
    EXPECT_FLOAT_EQ(volumeOf("Horn"), 1.0f);
    EXPECT_EQ(rec.Count("Click"), 2) << "only the signal buttons click";

    lamp->TombolMundur();
    EXPECT_TRUE(Lit(lamp->ReverseLamp));
    // The reverse button lights the lamp; the beeper is started by this separate call.
    lamp->AudioReverse();
    engine->RunFor(2.5);
    EXPECT_EQ(rec.Count("ReverseBeep", "Play"), 3) << "at 0, 1.2 and 2.4 s";
    lamp->TombolMundurOff();
    EXPECT_FALSE(Lit(lamp->ReverseLamp));
    // Beeps 1.2 s apart would have come at 3.6 and 4.8 s, both inside this wait, so an unchanged
    // count shows that the repetition stopped.
    engine->RunFor(2.5);
    EXPECT_EQ(rec.Count("ReverseBeep", "Play"), 3) << "the release cancels the beeper";
}

TEST_F(VehicleLampTest, OnlineAloneTheBufferedCallsStillChangeTheLampsWithoutABrakeSound) {
    Drive();  // the offline half spawns the truck; the online half waits for a room
    // The truck already exists when the preference changes, so the buttons must read it at the
    // press and not keep the value from their start.
    Prefs().SetString("GameType", "Online");
    AudioRecorder rec(*engine);
    lamp->TombolRem();
    EXPECT_TRUE(Lit(lamp->RearLamp)) << "RPC_Rem to all copies, the sender's included";
    lamp->TombolLampu();
    EXPECT_TRUE(lamp->isShowing);
    lamp->TombolSignalLeft();
    EXPECT_TRUE(Lit(lamp->TurnSignalLeft));
    lamp->TombolBel();
    EXPECT_EQ(rec.Count("Brake"), 0) << "no brake sound online";
    ASSERT_EQ(rec.Count("Horn"), 1) << "the presser hears the horn; RPC_Bel goes to the others only";
    // Called directly to play the part of another player's copy receiving the message.
    lamp->RPC_Bel();
    float last = 0;
    for (const auto& s : rec.played)
        if (s.clip == "Horn") last = s.volume;
    EXPECT_FLOAT_EQ(last, 0.8f) << "the others hear it at 0.8";
}

TEST_F(VehicleLampTest, AnyOtherGameTypeChangesNothingButTheSignalsStillClick) {
    Drive();
    // With the key gone the type is neither Offline nor Online, so both paths are skipped.
    Prefs().DeleteKey("GameType");
    AudioRecorder rec(*engine);
    lamp->TombolLampu();
    lamp->TombolRem();
    lamp->TombolMundur();
    lamp->TombolSignalLeft();
    lamp->TombolHazard();
    lamp->TombolBel();
    EXPECT_FALSE(lamp->isShowing || lamp->isKiri || lamp->isHazard);
    EXPECT_FALSE(Lit(lamp->RearLamp) || Lit(lamp->ReverseLamp) || Lit(lamp->TurnSignalLeft));
    // One click from the left signal and one from the hazard, although neither changed its flag.
    EXPECT_EQ(rec.Count("Click"), 2);
    EXPECT_EQ(rec.Count("Horn"), 0);
}

TEST_F(VehicleLampTest, TheButtonsOfThePlaySceneReachTheLampSet) {
    Drive();
    for (const char* button : {"ButtonLampu", "ButtonSignalLeft"})
        EXPECT_TRUE(Tap("CanvasOffline/PanelKontrol/" + std::string(button))) << button;
    EXPECT_TRUE(lamp->isShowing);
    EXPECT_TRUE(lamp->isKiri);
    // Hazard comes last because it clears the left signal's flag, which has to be seen set first.
    EXPECT_TRUE(Tap("CanvasOffline/PanelKontrol/ButtonHazard"));
    EXPECT_TRUE(lamp->isHazard);
    EXPECT_FALSE(lamp->isKiri);
}

// ---- the authoring step on a hand-made truck

class VehicleLampGenerate : public test::SceneFixture {};

TEST_F(VehicleLampGenerate, OnlyAMaterialNamedExactlyLampMakesAHeadLamp) {
    auto* root = GameObject::Create("Truck");
    auto mesh = [&](const char* name, std::vector<std::string> materials, Transform* parent) {
        auto* go = GameObject::Create(name, parent);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateBox(Vector3::one));
        std::vector<std::shared_ptr<Material>> mats;
        for (auto& m : materials) mats.push_back(std::make_shared<Material>(ShaderKind::Standard, m));
        go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(mats));
        return go;
    };
    mesh("Exact", {"Body", "Lamp", "Lamp"}, root->transform());  // two "Lamp" slots: added once
    // Three near misses, by case, by suffix and by a longer name: the material name must match in
    // full.
    mesh("Lower", {"lamp"}, root->transform());
    mesh("Suffix", {"Lamp (Instance)"}, root->transform());
    mesh("Longer", {"Lamp2"}, root->transform());
    mesh("Hidden", {"Lamp"}, root->transform())->SetActive(false);  // inactive ones count too
    for (const char* named : {"RearLamp", "ReverseLamp", "TurnSignalLeft", "TurnSignalRight"})
        mesh(named, {"Glass"}, root->transform());
    auto* lamp = root->AddComponent<VehicleLamp>();
    lamp->Generate();
    lamp->Generate();  // again: the list starts empty each time

    // Two and not four: the second Generate replaced the first one's list, and inactive objects
    // are included.
    ASSERT_EQ(lamp->HeadLamps.size(), 2u);
    EXPECT_EQ(lamp->HeadLamps[0]->gameObject()->name(), "Exact");
    EXPECT_EQ(lamp->HeadLamps[1]->gameObject()->name(), "Hidden");
    // Brake and tail lamp are one renderer, so the brake and the head lamps both act on it.
    EXPECT_EQ(lamp->RearLamp.get(), lamp->BrakeLamp.get());
    for (Renderer* r : {lamp->HeadLamps[0].get(), lamp->RearLamp.get(), lamp->ReverseLamp.get(),
                        lamp->TurnSignalLeft.get(), lamp->TurnSignalRight.get()}) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->gameObject()->layer(), VehicleLamp::kLampLayer) << r->gameObject()->name();
    }
    // The layer is changed on the lamps that were found, not on the other meshes of the truck.
    EXPECT_EQ(root->transform()->Find("Lower")->gameObject()->layer(), 0);
    EXPECT_TRUE(Logged("[VehicleLamp] Generate selesai — ditemukan 2 mesh dengan material 'Lamp'."));
}

TEST_F(VehicleLampGenerate, ATruckWithoutItsNamedLampsNeitherLightsNorFails) {
    auto* root = GameObject::Create("Bare");
    auto* lamp = root->AddComponent<VehicleLamp>();
    lamp->Generate();
    lamp->HeadLamps.emplace_back(nullptr);  // a missing entry is skipped
    // Without a known game type the buttons would do nothing, and the calls below would never
    // reach the absent lamps.
    Prefs().SetString("GameType", "Offline");
    engine->Tick();
    lamp->TombolLampu();
    lamp->TombolRem();
    lamp->TombolRemOff();
    lamp->TombolMundur();
    lamp->TombolMundurOff();
    lamp->TombolSignalLeft();
    lamp->TombolHazard();
    lamp->TombolBel();
    // One second takes the signal and hazard sequences through several 0.3 s phases, so their
    // later steps meet the absent lamps too.
    engine->RunFor(1.0);
    // The flags still change, which shows that the buttons ran their course and did not give up
    // early.
    EXPECT_TRUE(lamp->isShowing);
    EXPECT_TRUE(lamp->isHazard);
}

}  // namespace
}  // namespace kv
