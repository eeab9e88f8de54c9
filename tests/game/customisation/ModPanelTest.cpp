/*
 * Plays through the garage's part lists by tapping the real menu, then compares three things: the
 * parts shown on the display truck, the stored keys and the buttons offered. Trying a part only
 * previews it; an ad watched to its end stores the unlock and the selection, and removing clears
 * the unlock. The tests open a category first and then press buttons on its entries. The last two
 * tests check category lookup and variant counting on small objects built by hand.
 */
#include "game/customisation/ModController.h"
#include "game/customisation/ModificationManager.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

// The body-mod panel of the real menu, on the display truck; no ad network fills, so the
// watch-ad button reaches the "Ad not ready!" notice unless a test turns the ads on.
class ModPanelTest : public GarageFixture {
protected:
    const std::string list = "CanvasMenu/GaragePanel/CustomArea/ModificationTab/ModificationPanel/List/";
    void SetUp() override {
        UseAds();
        BootAndWait();
        if (Active("AdOverlay")) {
            ASSERT_TRUE(Tap("AdOverlay/ButtonClose"));  // the start-up's app-open ad
        }
        engine->RunFor(1.5);  // the next rewarded ad loads
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSelect"));
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonModification"));
        truck = Get<VehicleMod>("Truck_0");
        ASSERT_TRUE(truck);
    }
    void OpenList(const std::string& category) {
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/ModificationButton/" + category + "/Hotspot/Button"));
        engine->Tick();
    }
    // Null when the list has no such entry, which the numbering test uses to find the end of the
    // list.
    ModController* Entry(const std::string& category, int i) {
        return Get<ModController>(list + category + "_Button_" + std::to_string(i));
    }
    // The tick lets the game act on the tap before the caller looks at the result. The return
    // value tells whether the button could be hit.
    bool Press(const std::string& category, int i, const char* button) {
        bool hit = Tap(list + category + "_Button_" + std::to_string(i) + "/" + button);
        engine->Tick();
        return hit;
    }
    void WatchAdToTheEnd() { engine->RunFor(5.2); }
    VehicleMod* truck = nullptr;
};

TEST_F(ModPanelTest, TheHotspotOpensItsCategoryListNumberedFromOne) {
    OpenList("Exhaust");
    EXPECT_EQ(Get<Text>("CanvasMenu/GaragePanel/CustomArea/ModificationTab/ModificationPanel/Title")->text(), "EXHAUST");
    ASSERT_TRUE(Entry("Exhaust", 2));
    EXPECT_EQ(Entry("Exhaust", 0)->tryButtonText->text(), "Exhaust 1");
    EXPECT_FALSE(Entry("Exhaust", 3));
}

TEST_F(ModPanelTest, UnlockingAVariantLocksTheCategorysOtherVariantAgain) {
    // Starts with variant 0 owned and selected. 3 is the value the panel itself stores for an
    // unlocked variant, as the check after the ad shows.
    Prefs().SetInt("Exhaust_v0_0", 3);
    Prefs().SetInt("Exhaust_Selected_0", 0);
    OpenList("Exhaust");
    ASSERT_TRUE(Press("Exhaust", 2, "TryButton"));
    EXPECT_TRUE(IsShown(truck, "Exhaust_2"));
    EXPECT_FALSE(Prefs().HasKey("Exhaust_v2_0"));  // a preview stores nothing
    ASSERT_TRUE(Press("Exhaust", 2, "WatchAdButton"));
    EXPECT_FALSE(Prefs().HasKey("Exhaust_v2_0"));  // not before the ad has run to its end
    WatchAdToTheEnd();
    EXPECT_EQ(Prefs().GetInt("Exhaust_v2_0"), 3);
    // One unlock per category: variant 2 takes over the selection and variant 0 loses its key, so
    // its entry offers a try again.
    EXPECT_FALSE(Prefs().HasKey("Exhaust_v0_0"));
    EXPECT_EQ(Prefs().GetInt("Exhaust_Selected_0"), 2);
    EXPECT_TRUE(Active(list + "Exhaust_Button_0/TryButton"));
    EXPECT_TRUE(Active(list + "Exhaust_Button_2/RemoveButton"));
    EXPECT_TRUE(Logged("[ModController] Unlocked Exhaust variant 2"));
}

TEST_F(ModPanelTest, AnAdClosedEarlyUnlocksNothing) {
    OpenList("RoofBar");
    Press("RoofBar", 1, "TryButton");
    Press("RoofBar", 1, "WatchAdButton");
    // Closed after 2 s, short of the 5.2 s that a full ad is given. The 4 s that follow pass the
    // time at which it would have ended, so a reward that came late would show up too.
    engine->RunFor(2.0);
    ASSERT_TRUE(Tap("AdOverlay/ButtonClose"));
    engine->RunFor(4.0);
    EXPECT_FALSE(Prefs().HasKey("RoofBar_v1_0"));
    EXPECT_FALSE(Entry("RoofBar", 1)->isUnlocked);
}

TEST_F(ModPanelTest, TappingAnotherCategoryUndoesAPreview) {
    OpenList("Mirror");
    Press("Mirror", 2, "TryButton");
    EXPECT_TRUE(IsShown(truck, "Mirror_2"));
    EXPECT_FALSE(IsShown(truck, "Mirror_0"));
    // The preview is left without pressing cancel; opening another list has to put the mirror back
    // by itself.
    OpenList("Exhaust");
    EXPECT_FALSE(IsShown(truck, "Mirror_2"));
    EXPECT_TRUE(IsShown(truck, "Mirror_0"));
}

TEST_F(ModPanelTest, CancelShowsVariantZeroWhenNothingIsStored) {
    OpenList("RoofCap");
    Press("RoofCap", 2, "TryButton");
    ASSERT_TRUE(Press("RoofCap", 2, "CancelButton"));
    EXPECT_TRUE(IsShown(truck, "RoofCap_0"));  // locked or not
    EXPECT_FALSE(IsShown(truck, "RoofCap_2"));
    EXPECT_TRUE(Active(list + "RoofCap_Button_2/TryButton"));
}

TEST_F(ModPanelTest, RemovingAStockCategoryShowsTheStockPartAndOtherwiseLeavesNothing) {
    struct Case {
        const char* category;
        bool stockShown;
        // -99 is passed as the default when reading, which tells a missing key from a stored
        // selection of 0.
        int selection;  // after the removal; -99: no key
    } cases[] = {{"Mirror", true, 0}, {"Exhaust", false, -99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        std::string cat = c.category;
        Prefs().SetInt(cat + "_v1_0", 3);
        Prefs().SetInt(cat + "_Selected_0", 1);
        // The truck was already built when the keys above were written, so the variant is put on
        // by hand; otherwise there would be no shown part for the removal to take off.
        truck->ApplyVariant(cat, 1);
        OpenList(cat);
        ASSERT_TRUE(Press(cat, 1, "RemoveButton"));
        EXPECT_FALSE(IsShown(truck, cat + "_1"));
        EXPECT_EQ(IsShown(truck, cat + "_0"), c.stockShown);
        EXPECT_FALSE(Prefs().HasKey(cat + "_v1_0"));
        EXPECT_EQ(Prefs().GetInt(cat + "_Selected_0", -99), c.selection);
    }
}

TEST_F(ModPanelTest, TheHotspotCategoryIsTheGrandparentsNameElseTheParentsElseEmpty) {
    auto* root = GameObject::Create("Exhaust");
    auto* holder = GameObject::Create("Hotspot", root->transform());
    auto* button = GameObject::Create("Button", holder->transform());
    auto* top = GameObject::Create("Mirror");
    auto* direct = GameObject::Create("Button", top->transform());
    // From the button the way up is Hotspot, then Exhaust, so the grandparent names the category.
    // The next button has only a parent, Mirror, and the last object has neither.
    EXPECT_EQ(CategoryOfHotspot(button), "Exhaust");
    EXPECT_EQ(CategoryOfHotspot(direct), "Mirror");  // its parent is a root object
    EXPECT_EQ(CategoryOfHotspot(top), "");
}

TEST_F(ModPanelTest, AFlatFolderWithAGapListsItsVariantsByCount) {
    auto* fake = GameObject::Create("FakeTruck");
    auto* mods = GameObject::Create("Mods", fake->transform());
    GameObject::Create("Exhaust_0", mods->transform());
    // Number 1 is missing. The answer must be 2, the number of variants present: stopping at the
    // gap would give 1, and going by the highest number would give 3.
    GameObject::Create("Exhaust_2", mods->transform());
    auto* manager = Get<ModificationManager>("CanvasMenu/GaragePanel/GarageManagers");
    manager->player = fake;
    EXPECT_EQ(manager->CountVariants("Exhaust"), 2);
    EXPECT_TRUE(Logged("[ModificationManager] Ditemukan 2 varian untuk Exhaust (struktur flat)"));
}

}  // namespace
}  // namespace kv::test
