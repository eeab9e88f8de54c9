/*
 * Pins down how a truck's parts, livery and rim colour follow from stored preferences. Most tests
 * write keys first and then make a truck, because the stored choices are applied while the truck
 * is being created. The remaining ones call preview, reset or remote-state methods on a finished
 * truck and look at which parts are shown. Across the tests, a state of 3 counts as unlocked,
 * while 1 or an absent state does not.
 */
#include "game/common/PrefKeys.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

using Strings = std::vector<std::string>;

class VehicleModTest : public GarageFixture {
protected:
    // The trucks under test are made by the tests themselves, so there is no wait for the menu to
    // finish starting.
    void SetUp() override { Boot(); }
};

// A state key reads category, "_v", variant, "_", truck, so variant 2 of Exhaust on truck 5 is
// "Exhaust_v2_5". Stored data depends on this exact spelling, and changing it would orphan
// existing keys.
TEST(ModKeyGrammar, StateAndSelectionKeysAreCategoryIndexAndTruckInDecimal) {
    struct Case {
        std::string key, expected;
    } cases[] = {
        {PrefKeys::ModVariant("Exhaust", 2, 5), "Exhaust_v2_5"},
        {PrefKeys::ModVariant("RoofLightBar", 19, 12), "RoofLightBar_v19_12"},
        {PrefKeys::ModVariant("TeloletV3", 0, 0), "TeloletV3_v0_0"},
        {PrefKeys::ModSelected("Exhaust", 5), "Exhaust_Selected_5"},
        {PrefKeys::ModSelected("Mirror", 0), std::string("Mirror") + "_Selected_" + std::to_string(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

// What counts is whether the state key exists, not its value: a selection whose variant is still
// locked (1) survives creation, and only one with no state key is removed.
TEST_F(VehicleModTest, OldSelectionsWithoutAStateKeyAreDroppedAtCreation) {
    struct Case {
        const char* name;
        std::optional<int> state;  // Exhaust_v4_1
        bool selectionKept;
    } cases[] = {
        {"no state key at all", std::nullopt, false},
        {"state key holding 1", 1, true},
        {"state key holding 3", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, otherwise its state key would still be there.
        Prefs().DeleteAll();
        Prefs().SetInt("Exhaust_Selected_1", 4);
        Prefs().SetInt("Exhaust_Selected_9", 4);  // another truck's choice is not this truck's business
        if (c.state) Prefs().SetInt("Exhaust_v4_1", *c.state);
        VehicleMod* mod = MakeTruck(1);
        EXPECT_EQ(Prefs().HasKey("Exhaust_Selected_1"), c.selectionKept);
        EXPECT_TRUE(Prefs().HasKey("Exhaust_Selected_9"));
        // Destroyed at once, so the next case does not start with this truck still in the scene.
        Object::DestroyImmediate(mod->gameObject());
    }
}

// The selection stays at 2 throughout and only the state changes, from 1 to 3. Each check makes a
// new truck so that the keys are read afresh.
TEST_F(VehicleModTest, ASelectionShowsOnlyWhileItsVariantIsUnlocked) {
    Prefs().SetInt("Exhaust_Selected_1", 2);
    Prefs().SetInt("Exhaust_v2_1", 1);
    EXPECT_FALSE(IsShown(MakeTruck(1), "Exhaust_2"));
    Prefs().SetInt("Exhaust_v2_1", 3);
    EXPECT_TRUE(IsShown(MakeTruck(1), "Exhaust_2"));
}

TEST_F(VehicleModTest, ATruckWithoutChoicesShowsExactlyTheThreeStockParts) {
    for (int truck = 0; truck < 4; ++truck) {
        SCOPED_TRACE(truck);
        // The comparison is exact in both content and order, so an extra visible part fails as
        // surely as a missing one.
        EXPECT_EQ(Shown(MakeTruck(truck)), (Strings{"FrontBumper_0", "Mirror_0", "RearBumper_0"}));
    }
}

TEST_F(VehicleModTest, UnlockedChoicesReplaceTheStockPartAndOthersStayHidden) {
    Prefs().SetInt("Mirror_v2_1", 3);
    Prefs().SetInt("Mirror_Selected_1", 2);
    Prefs().SetInt("RoofBar_v1_1", 3);
    Prefs().SetInt("RoofBar_Selected_1", 1);
    // Mirror_2 takes the place of Mirror_0, while RoofBar has no stock part to replace and is
    // simply added. The order matters to the comparison: Mirror_2 comes last although Mirror_0
    // stands between the bumpers.
    EXPECT_EQ(Shown(MakeTruck(1)), (Strings{"FrontBumper_0", "RearBumper_0", "RoofBar_1", "Mirror_2"}));
}

// Each case previews locked variant 1 and then resets. Exhaust with variant 0 unlocked and
// selected returns to Exhaust_0, Mirror without a choice returns to its stock part, and Exhaust
// without a choice ends with no part shown.
TEST_F(VehicleModTest, ResetPreviewModsFallsBackToTheSelectionThenTheStockPartThenNothing) {
    struct Case {
        const char* name;
        std::string category;
        bool unlockedSelection;
        Strings shownAfter;
        int selectionAfter;
    } cases[] = {
        {"unlocked selection", "Exhaust", true, {"Exhaust_0"}, 0},
        {"stock part", "Mirror", false, {"Mirror_0"}, 0},
        {"nothing", "Exhaust", false, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DeleteAll();
        if (c.unlockedSelection) {
            Prefs().SetInt(PrefKeys::ModVariant(c.category, 0, 1), 3);
            Prefs().SetInt(PrefKeys::ModSelected(c.category, 1), 0);
        }
        VehicleMod* mod = MakeTruck(1);
        mod->PreviewVariant(c.category, 1);  // locked
        // Confirms that the preview took effect, without which the reset would have nothing to
        // undo.
        ASSERT_TRUE(IsShown(mod, c.category + "_1"));
        mod->ResetPreviewMods();
        Strings shown;
        // Keeps only the category being tested. The underscore in the prefix stops a longer
        // category name with the same beginning from matching.
        for (const auto& name : Shown(mod))
            if (name.starts_with(c.category + "_")) shown.push_back(name);
        EXPECT_EQ(shown, c.shownAfter);
        // The default of 99 tells an absent key from a stored value, so -1 here means that "no
        // part" was really written.
        EXPECT_EQ(Prefs().GetInt(PrefKeys::ModSelected(c.category, 1), 99), c.selectionAfter);
        Object::DestroyImmediate(mod->gameObject());
    }
}

TEST_F(VehicleModTest, RemoteVariantStateShowsTheStockPartWithoutHidingAShownVariant) {
    VehicleMod* mod = MakeTruck(1);
    mod->PreviewVariant("Mirror", 2);
    // An index of -1 names no variant and shows the stock part, yet the previewed Mirror_2 stays
    // visible beside it.
    mod->RPC_SetVariantState("Mirror", -1);
    EXPECT_TRUE(IsShown(mod, "Mirror_0"));
    EXPECT_TRUE(IsShown(mod, "Mirror_2"));
    mod->RPC_SetVariantState("Exhaust", 20);  // out of range, no stock part: nothing
    EXPECT_FALSE(IsShown(mod, "Exhaust_0"));
    // The variant appears although this test stores no unlock for it: the remote state is shown
    // without asking the local keys.
    mod->RPC_SetVariantState("Exhaust", 1);
    EXPECT_TRUE(IsShown(mod, "Exhaust_1"));
}

// Both livery keys are set, and the file path cannot be opened. The failure is logged and the body
// keeps entry 2 of DesignLivery, the one that LiveryReady1 names.
TEST_F(VehicleModTest, ALiveryKeyNamingADeletedFileKeepsTheReadyMadeLivery) {
    Prefs().SetInt("LiveryReady1", 2);
    Prefs().SetString("Livery1", "/nonexistent/kestrovan/livery.png");
    VehicleMod* mod = MakeTruck(1);
    EXPECT_TRUE(Logged("File not found"));
    ASSERT_TRUE(mod->materialBody->mainTexture());
    EXPECT_EQ(mod->materialBody->mainTexture()->name, mod->DesignLivery[2]->name);
}

TEST_F(VehicleModTest, StoredRimColourPaintsEveryRimAndABadCodeLeavesThem) {
    Prefs().SetString("RimsColor1", "#FF0000");
    VehicleMod* red = MakeTruck(1);
    for (Ref<GameObject>* rim : red->Rims()) {
        // An entry may refer to no object, and such a rim is skipped.
        if (!*rim) continue;
        EXPECT_EQ((*rim)->GetComponent<Renderer>()->material()->color(), (Color{1, 0, 0, 1}));
    }
    Prefs().SetString("RimsColor1", "red");
    VehicleMod* stock = MakeTruck(1);
    // The stock grey is 124 / 255, about 0.486. The red truck still exists at this point, so a
    // colour painted onto a shared material would show up here as 1.
    EXPECT_NEAR(stock->RimsFL->GetComponent<Renderer>()->material()->color().r, 0.486f, 1e-3f);
}

}  // namespace
}  // namespace kv::test
