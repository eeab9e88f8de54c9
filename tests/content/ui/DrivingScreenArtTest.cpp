// The driving screen's pictures say what they show: the needles point at the dial's numbers for
// the truck's real speed, and the hide button names what a press does next.
#include "content/generated/HudPictures.h"
#include "game/flow/GameManager.h"
#include "game/navigation/MinimapManager.h"
#include "game/vehicle/SpeedoMeter.h"
#include "tests/support/OnlinePlayFixture.h"

#include <cmath>

namespace kv::test {
namespace {

class DrivingScreenArt : public OnlinePlayFixture {
protected:
    void OpenOffline() {
        OpenPlay("Offline");
        engine->RunFor(3.0);
        truck = GameObject::FindWithTag("Player");
        ASSERT_NE(truck, nullptr);
    }
    static Vector2 Centre(const std::string& path) { return At(path)->GetComponent<RectTransform>()->ScreenRect().center(); }
    /// Where the needle's picture points on the screen: its rotated "up".
    static Vector2 Pointing(const std::string& path) {
        // Corner 0 to corner 1 is one side of the rectangle, so the difference turns with the
        // picture. Normalizing drops its length and leaves only the direction.
        auto corners = At(path)->GetComponent<RectTransform>()->ScreenCorners();
        return (corners[1] - corners[0]).normalized();
    }
    std::string HideLabel(const std::string& canvas) const {
        return At(canvas + "/ButtonHideControl/Text")->GetComponent<Text>()->text();
    }
    std::string HideIcon(const std::string& canvas) const {
        auto sprite = At(canvas + "/ButtonHideControl/Icon")->GetComponent<Image>()->sprite();
        // An image without a sprite gives an empty name, so the caller's comparison fails with a
        // message instead of reading through null.
        return sprite ? sprite->name : "";
    }
    // Set by OpenOffline only. The online tests leave it null and take their truck from the room's
    // manager.
    GameObject* truck = nullptr;
};

TEST_F(DrivingScreenArt, TheSpeedNeedlePointsAtTheDialsNumberForTheTrucksSpeedInKilometresAnHour) {
    OpenOffline();
    const std::string gauges = "CanvasOffline/PanelKontrol/Speedometer";
    // The needle's angle falls from startAngle to endAngle as the speed rises to maxValue, so this
    // is how far it turns for one km/h. A dial falling 240 degrees over 160 km/h would give 1.5.
    const float degreesPerKmh = (kSpeedDial.startAngle - kSpeedDial.endAngle) / kSpeedDial.maxValue;
    for (int kmh : {0, 20, 60, 100, 140}) {
        SCOPED_TRACE(kmh);
        // Dividing by 3.6 turns km/h into m/s: 60 becomes about 16.7. The velocity is set afresh
        // for each number, so no case depends on the speed the last one left.
        truck->GetComponent<Rigidbody>()->SetVelocity(truck->transform()->forward() * (static_cast<float>(kmh) / 3.6f));
        engine->Tick();
        // The truck's own speed this frame, not the meter's figure.
        const float actual = std::fabs(truck->GetComponent<VehicleController>()->speed()) * 3.6f;
        // One tick of physics may change the speed a little, so the truck need only be within 4
        // km/h of the number. The needle check below allows for that gap.
        ASSERT_NEAR(actual, static_cast<float>(kmh), 4.0f);
        const Vector2 centre = Centre(gauges + "/DialSpeed");
        EXPECT_LT((At(gauges + "/NeedleSpeed")->GetComponent<RectTransform>()->screenPosition() - centre).magnitude(), 1.0f)
            << "the needle turns about the dial's centre";
        const Vector2 toNumber = (Centre(gauges + "/Numbers/Speed" + std::to_string(kmh)) - centre).normalized();
        const float off = Vector2::Angle(Pointing(gauges + "/NeedleSpeed"), toNumber);
        // The needle should miss the number by just the angle that the speed gap is worth. If the
        // truck does 58 when 60 was asked, the expected miss is 2 times degreesPerKmh, give or
        // take one degree. Both sides are sizes without a sign, so the check does not tell which
        // side of the number the needle is on.
        EXPECT_NEAR(off, std::fabs(actual - static_cast<float>(kmh)) * degreesPerKmh, 1.0f);
    }
}

TEST_F(DrivingScreenArt, TheRevNeedlePointsAtTheEnginesRpmAndTheRedZoneStartsWhereTheEngineTorqueEnds) {
    OpenOffline();
    const std::string gauges = "CanvasOffline/PanelKontrol/Speedometer";
    auto* speedo = Get<SpeedoMeter>(gauges);
    ASSERT_NE(speedo, nullptr);
    auto* engineState = truck->GetComponent<VehicleController>();
    EXPECT_FLOAT_EQ(kRevDial.redFrom * 1000.0f, engineState->maxRPM);
    EXPECT_FLOAT_EQ(speedo->maxRPM, kRevDial.maxValue * 1000.0f);
    const Vector2 centre = Centre(gauges + "/DialRPM");
    EXPECT_LT((At(gauges + "/NeedleRPM")->GetComponent<RectTransform>()->screenPosition() - centre).magnitude(), 1.0f);
    const auto needleOff = [&](float rpm) {
        const float a = kRevDial.AngleOf(rpm / 1000.0f) * 3.14159265f / 180.0f;
        return Vector2::Angle(Pointing(gauges + "/NeedleRPM"), Vector2{-std::sin(a), std::cos(a)});
    };
    // Idling: the needle sits on the engine's figure, not on 0.
    engine->RunFor(1.0);
    const float idle = engineState->engineRPM();
    EXPECT_GT(idle, 300.0f) << "a running engine turns";
    EXPECT_FLOAT_EQ(speedo->currentRPM, idle);
    EXPECT_LT(needleOff(idle), 2.0f);
    EXPECT_GT(needleOff(0.0f), 10.0f) << "resting on 0";
    // Under way with the throttle held: the revs climb and the needle follows them (a fifth of
    // the gap each frame, so a little behind an engine that is still winding up).
    ASSERT_TRUE(UiPointer::Press(At("CanvasOffline/PanelKontrol/Accelerator")));
    engine->RunFor(6.0);
    const float revs = engineState->engineRPM();
    EXPECT_GT(revs, idle + 500.0f);
    EXPECT_FLOAT_EQ(speedo->currentRPM, revs);
    EXPECT_LT(needleOff(revs), needleOff(idle) - 20.0f) << "nearer the revs than the idle figure";
    ASSERT_TRUE(UiPointer::Release(At("CanvasOffline/PanelKontrol/Accelerator")));
}

TEST_F(DrivingScreenArt, TheHideButtonSaysShowWithAShutEyeWhileTheControlsAreHidden) {
    OpenOffline();
    EXPECT_EQ(HideLabel("CanvasOffline"), "Hide");
    EXPECT_EQ(HideIcon("CanvasOffline"), "EyeOpen");
    ASSERT_TRUE(Tap("CanvasOffline/ButtonHideControl"));
    engine->Tick();
    // The flag reads true while the controls are hidden, the reverse of what its name may suggest.
    EXPECT_TRUE(Get<GameManager>("Offline/GameManager")->isKontrol);
    EXPECT_EQ(HideLabel("CanvasOffline"), "Show");
    EXPECT_EQ(HideIcon("CanvasOffline"), "EyeShut");
    // The console's call goes round the button; the button follows all the same.
    RunScript("call Offline/GameManager GameManager ButtonHideControl\nframes 1\n");
    // No tap came before this change, so a button that merely counted its own presses would still
    // say "Show". The label and icon have to follow the manager's state.
    EXPECT_EQ(HideLabel("CanvasOffline"), "Hide");
    EXPECT_EQ(HideIcon("CanvasOffline"), "EyeOpen");
}

TEST_F(DrivingScreenArt, OnlineTheNeedlesReadTheRoomsTruckAndTheHideButtonStaysInSight) {
    OnlineManager* manager = OpenRoom("Konvoi");
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(Run([this] { return Active("CanvasOnline/PanelKontrol/ButtonHideControl"); }));
    int frames = 0;
    // The condition turns true on its 151st call, which makes Run a plain wait.
    Run([&frames] { return ++frames > 150; });  // the truck drops onto its wheels

    auto* speedo = Get<SpeedoMeter>("CanvasOnline/PanelKontrol/Speedometer");
    ASSERT_NE(speedo, nullptr);
    EXPECT_EQ(speedo->player.get(), manager->Player.get());
    // Held at 10 m/s until a physics step has taken it: on a busy machine the room's first frames
    // may still be settling the truck when the first push comes.
    auto* body = manager->Player->GetComponent<Rigidbody>();
    // The direction is taken once, before the loop, so each push is the same even if the truck
    // turns meanwhile.
    const Vector3 push = manager->Player->transform()->forward() * 10.0f;
    // Each pass sets the velocity again before it reads the meter, and the wait ends once the
    // meter is within 3 of 27. The meter has its own scale: 10 m/s is 36 km/h, yet about 27 is
    // expected, or 2.7 for each m/s.
    Run([&] {
        body->SetVelocity(push);
        return std::abs(speedo->currentSpeed - 27.0f) <= 3.0f;
    }, 300);
    // The result of Run is not looked at, so this is the check that fails if the meter never got
    // there.
    EXPECT_NEAR(speedo->currentSpeed, 27.0f, 3.0f);
    // The angle falls as the speed rises, so any forward reading puts it below the start angle.
    EXPECT_LT(speedo->anglespeed, kSpeedDial.startAngle);

    GameObject* hide = At("CanvasOnline/PanelKontrol/ButtonHideControl");
    ASSERT_TRUE(Tap("CanvasOnline/PanelKontrol/ButtonHideControl"));
    engine->Tick();
    // The pedal is faded out through its canvas group while the hide button keeps full alpha. The
    // player needs the button in sight to bring the controls back, as the second tap does.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(At("CanvasOnline/PanelKontrol/Accelerator")), 0.0f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(hide), 1.0f);
    EXPECT_EQ(HideLabel("CanvasOnline/PanelKontrol"), "Show");
    ASSERT_TRUE(Tap("CanvasOnline/PanelKontrol/ButtonHideControl"));
    engine->Tick();
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(At("CanvasOnline/PanelKontrol/Accelerator")), 1.0f);
    EXPECT_EQ(HideLabel("CanvasOnline/PanelKontrol"), "Hide");
}

TEST_F(DrivingScreenArt, OnlineTheRadarFramesTheMinimapAndTurnsWithTheRoomsTruck) {
    OnlineManager* manager = OpenRoom("Konvoi");
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(Run([this] { return Active("CanvasOnline/Radar/Frame"); }));
    auto* radar = Get<MinimapManager>("CanvasOnline/Radar/Minimap");
    ASSERT_NE(radar, nullptr);
    // The radar on the room's canvas must be the one that Instance hands out, and it must follow
    // the same truck as the room's manager. The log check below makes sure that no second manager
    // announced itself.
    EXPECT_EQ(MinimapManager::Instance(), radar);
    EXPECT_EQ(radar->Player.get(), manager->Player.get());
    EXPECT_FALSE(Logged("more than one MinimapManager"));
}

}  // namespace
}  // namespace kv::test
