// The garage as the player sees it: rims as pictures, a horn tab that plays and chooses sets,
// parts named as a player names them, the truck framed beside the panel, and the control scheme
// that is chosen lit in the menu.
#include "game/common/PrefKeys.h"
#include "game/customisation/HornTab.h"
#include "game/customisation/ModController.h"
#include "game/customisation/RimsManager.h"
#include "game/horns/BasuriControl.h"
#include "game/horns/TeloletManager.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"
#include "tests/support/ScreenLayout.h"

#include <set>

namespace kv::test {
namespace {

class GarageScreenTest : public GarageFixture {
protected:
    const std::string garage = "CanvasMenu/GaragePanel/";
    // The resolution is static state that outlives a test, and one test here changes it. Restoring
    // it in the destructor also covers a test that an ASSERT ended early.
    ~GarageScreenTest() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }
    // Order matters: ads are turned on before the boot, an overlay that came up with the start is
    // closed before the menu is tapped, and the wait gives the rewarded ad time to load for tests
    // that watch one. A failed ASSERT in here returns from this helper only, and the calling test
    // runs on.
    void OpenGarage() {
        UseAds();
        BootAndWait();
        if (Active("AdOverlay")) {
            ASSERT_TRUE(Tap("AdOverlay/ButtonClose"));
        }
        engine->RunFor(1.5);  // the next rewarded ad loads
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSelect"));
        engine->Tick();
    }
    void OpenTab(const char* button) {
        ASSERT_TRUE(Tap(garage + "CustomCar/" + button));
        engine->Tick();
    }
    /// Pixels of the picture that are not clear.
    static int Drawn(const Sprite& sprite) {
        int n = 0;
        // Partly transparent pixels count as drawn; only an alpha of 0 is left out.
        for (const Color32& c : sprite.texture->GetPixels32()) n += c.a > 0 ? 1 : 0;
        return n;
    }
    /// Pixels of the picture lit like metal (the tyre is dark).
    static int Metal(const Sprite& sprite) {
        int n = 0;
        // Brightness is judged by the red channel alone: an opaque pixel with red 61 counts as
        // metal, one with red 60 as tyre.
        for (const Color32& c : sprite.texture->GetPixels32()) n += c.a > 0 && c.r > 60 ? 1 : 0;
        return n;
    }
};

TEST_F(GarageScreenTest, EachRimButtonShowsAPictureOfItsOwnModel) {
    OpenGarage();
    OpenTab("ButtonRims");
    engine->Tick();
    // Holds one metal pixel count for each picture. A set drops duplicates, so it ends with four
    // entries only if all four counts differ; a picture reused for two buttons would leave three.
    std::set<int> metal;
    // The buttons are numbered from 1, both in their object names and in the number they show.
    for (int n = 1; n <= 4; ++n) {
        const std::string path = garage + "CustomArea/RimsTab/Rims (" + std::to_string(n) + ")";
        SCOPED_TRACE(path);
        auto* change = Get<ChangeRims>(path);
        ASSERT_NE(change, nullptr);
        ASSERT_NE(change->picture, nullptr);
        ASSERT_NE(change->picture->sprite(), nullptr) << "a blank square";
        const Sprite& picture = *change->picture->sprite();
        // More than half of the texture must be drawn. For a 128 by 128 picture that would be over
        // 8192 pixels.
        EXPECT_GT(Drawn(picture), picture.texture->width() * picture.texture->height() / 2) << "the tyre fills it";
        EXPECT_GT(Metal(picture), 500) << "the rim shows on the tyre";
        metal.insert(Metal(picture));
        EXPECT_EQ(change->NoRims->text(), std::to_string(n));
    }
    EXPECT_EQ(metal.size(), 4u) << "four models, four different pictures";
    EXPECT_EQ(Faults("rims tab"), "");
}

TEST_F(GarageScreenTest, TheHornTabPlaysASetAndChoosesItForTheHornPanelAfterTheAd) {
    OpenGarage();
    OpenTab("ButtonHorn");
    auto* tab = Get<HornTab>(garage + "CustomArea/HornTab");
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->rows.size(), 6u);
    auto* horns = Get<TeloletManager>("Truck_0");
    ASSERT_NE(horns, nullptr);
    // Playing comes first and needs no ad; the checks below still find the set without a key and
    // not chosen.
    ASSERT_TRUE(Tap(garage + "CustomArea/HornTab/TeloletV3/ButtonPlay"));
    engine->Tick();
    ASSERT_NE(horns->audioSource, nullptr);
    EXPECT_TRUE(horns->audioSource->isPlaying()) << "the display truck sounds the set";
    EXPECT_TRUE(horns->sentCalls.empty()) << "nothing goes to a room from the menu";

    // The choice lives in this key: it is absent while the set is not chosen, holds kUnlocked once
    // the ad has paid for it, and is deleted again on removal.
    const std::string key = BasuriControl::UnlockKey("TeloletV3", 0);
    EXPECT_FALSE(Prefs().HasKey(key));
    EXPECT_EQ(At(garage + "CustomArea/HornTab/TeloletV3/State")->GetComponent<Text>()->text(), "Not chosen");
    ASSERT_TRUE(Tap(garage + "CustomArea/HornTab/TeloletV3/ButtonChoose"));
    engine->Tick();
    EXPECT_FALSE(Prefs().HasKey(key)) << "not before the ad has run to its end";
    // Long enough for the ad to run out, which is the moment the choice is stored.
    engine->RunFor(5.2);
    EXPECT_EQ(Prefs().GetInt(key), PrefKeys::kUnlocked);
    EXPECT_EQ(At(garage + "CustomArea/HornTab/TeloletV3/State")->GetComponent<Text>()->text(), "On the horn panel");
    EXPECT_TRUE(Active(garage + "CustomArea/HornTab/TeloletV3/ButtonRemove"));
    EXPECT_FALSE(Active(garage + "CustomArea/HornTab/TeloletV3/ButtonChoose"));
    EXPECT_FALSE(Prefs().HasKey(BasuriControl::UnlockKey("Sirene", 0))) << "only the set chosen";
    EXPECT_EQ(Faults("horn tab"), "");

    // Removing gives the unlock up: the key is gone, not set to another value, and the row offers
    // the choose button again.
    ASSERT_TRUE(Tap(garage + "CustomArea/HornTab/TeloletV3/ButtonRemove"));
    engine->Tick();
    EXPECT_FALSE(Prefs().HasKey(key));
    EXPECT_TRUE(Active(garage + "CustomArea/HornTab/TeloletV3/ButtonChoose"));
}

TEST_F(GarageScreenTest, PartsCarryTheirPlayerFacingNamesWhileObjectsAndKeysKeepTheCategory) {
    OpenGarage();
    OpenTab("ButtonModification");
    const std::string hotspots = garage + "ModificationButton/";
    // The path uses the category ("Strobo1") and the label uses the player's wording ("Roof
    // strobe"). The paths and keys in these tests depend on the category, so only the label may be
    // reworded freely.
    EXPECT_EQ(At(hotspots + "Strobo1/Hotspot/Button/Text")->GetComponent<Text>()->text(), "Roof strobe");
    EXPECT_EQ(At(hotspots + "FrontBumper/Hotspot/Button/Text")->GetComponent<Text>()->text(), "Front bumper");
    ASSERT_TRUE(Tap(hotspots + "FrontBumper/Hotspot/Button"));
    engine->Tick();
    const std::string panel = garage + "CustomArea/ModificationTab/ModificationPanel/";
    EXPECT_EQ(At(panel + "Title")->GetComponent<Text>()->text(), "FRONT BUMPER");
    auto* second = Get<ModController>(panel + "List/FrontBumper_Button_1");
    ASSERT_NE(second, nullptr);
    // Variants count from 0 in object names and from 1 in labels, so entry 1 reads "Front bumper
    // 2".
    EXPECT_EQ(second->tryButtonText->text(), "Front bumper 2");
    EXPECT_EQ(second->modKey, "FrontBumper");
    // Tried, the part shows on the truck beside the panel, not behind it.
    ASSERT_TRUE(Tap(panel + "List/FrontBumper_Button_1/TryButton"));
    engine->Tick();
    GameObject* part = At("Truck_0/Mods/FrontBumper_1");
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->activeInHierarchy());
    // From left to right the screen must hold the tabs, the truck, then the panel, with no overlap
    // at any of the layout sizes.
    for (LayoutSize size : kLayoutSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Screen::SetResolution(size.width, size.height);
        // Gives the layout and the view time to follow the new size. The rectangles are read
        // afresh after it in each pass, because those of the last size no longer hold.
        engine->RunFor(0.1);
        const Rect panelRect = At(garage + "CustomArea")->GetComponent<RectTransform>()->ScreenRect();
        const Rect tabs = At(garage + "CustomCar/ButtonLiveryReady")->GetComponent<RectTransform>()->ScreenRect();
        const Rect bumper = ObjectOnScreen(part);
        const Rect truck = ObjectOnScreen(At("Truck_0"));
        EXPECT_LE(bumper.xMax(), panelRect.xMin()) << "the part tried hides behind the panel";
        EXPECT_LE(truck.xMax(), panelRect.xMin());
        EXPECT_GE(truck.xMin(), tabs.xMax());
    }
    ASSERT_TRUE(Tap(hotspots + "Strobo1/Hotspot/Button"));
    engine->Tick();
    ASSERT_NE(Get<ModController>(panel + "List/Strobo1_Button_0"), nullptr);
    // The digit in "Strobo1" belongs to the category, not to the variant: entry 0 is labelled
    // "Roof strobe 1".
    EXPECT_EQ(Get<ModController>(panel + "List/Strobo1_Button_0")->tryButtonText->text(), "Roof strobe 1");
}

TEST_F(GarageScreenTest, TheMenuLightsTheChosenControlScheme) {
    BootAndWait();
    const std::string panel = "CanvasMenu/HomePanel/ControlPanel/";
    struct Case {
        const char* button;
        const char* stored;
        const char* lit;
    };
    // The first case taps nothing and expects the steering wheel scheme to be lit before any
    // choice, so it has to stay first. Steer is tapped last, while Tilt is lit, so that tap has to
    // move the light back and cannot pass on the starting state.
    const Case cases[] = {{"", "", "ButtonSteer"},
                          {"ButtonArrow", "Arrow", "ButtonArrow"},
                          {"ButtonTilt", "Tilt", "ButtonTilt"},
                          {"ButtonSteer", "Steer", "ButtonSteer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lit);
        if (*c.button) {
            ASSERT_TRUE(Tap(panel + c.button));
        }
        engine->Tick();
        if (*c.stored) {
            EXPECT_EQ(Prefs().GetString(PrefKeys::Controller), c.stored);
        }
        // All three buttons are checked in each case, so a light left on at the previous choice
        // fails as surely as one missing from the new choice.
        for (const char* b : {"ButtonSteer", "ButtonArrow", "ButtonTilt"}) {
            const std::string label = At(panel + b + "/Text")->GetComponent<Text>()->text();
            const bool lit = std::string(b) == c.lit;
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the label begins with the » mark.
            EXPECT_EQ(label.rfind("\u00BB ", 0) == 0, lit) << b << ": " << label;
        }
        // The choice is shown twice, in the label and by a separate mark object, and the two must
        // agree.
        for (const char* b : {"ButtonSteer", "ButtonArrow", "ButtonTilt"})
            EXPECT_EQ(Active(panel + b + "/ChosenMark"), std::string(b) == c.lit) << b;
    }
}

}  // namespace
}  // namespace kv::test
