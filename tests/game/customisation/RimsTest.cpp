/*
 * Checks the colour code parser and formatter on their own, then drives the garage's rim panel
 * against a live truck. The fixture boots the menu, opens the garage and caches the rim manager
 * and the displayed truck, and each test then acts through taps or direct calls. Results are read
 * back from the truck's renderer, mesh or part visibility, and from stored preferences.
 */
#include "game/customisation/CustomCar.h"
#include "game/customisation/HtmlColor.h"
#include "game/customisation/RimsManager.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"

namespace kv::test {
namespace {

// Letter case does not matter and a missing alpha pair means opaque. The rejected rows each break
// one rule: no hash, five digits, seven digits, a letter beyond F, a space among the digits, a
// colour name, and nothing after the hash.
TEST(HtmlColor, SixOrEightHexDigitsAfterAHashParseAndNothingElseDoes) {
    struct Case {
        const char* code;
        std::optional<Color> color;
    } cases[] = {
        {"#FF0000", Color{1, 0, 0, 1}},
        {"#ff0000", Color{1, 0, 0, 1}},
        {"#7C7C7C", Color{124 / 255.0f, 124 / 255.0f, 124 / 255.0f, 1}},
        {"#00FF0080", Color{0, 1, 0, 128 / 255.0f}},
        {"FF0000", std::nullopt},
        {"#FF000", std::nullopt},
        {"#FF00000", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF 000", std::nullopt},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHtmlColor(c.code), c.color) << c.code;
    EXPECT_EQ(ColorToHex({255, 0, 0, 255}, false), "#FF0000");
    EXPECT_EQ(ColorToHex({255, 0, 0, 255}, true), "#FF0000FF");
    // Small channels keep their leading zero: 10 becomes 0A and 7 becomes 07, so the code stays at
    // eight digits and can be parsed again.
    EXPECT_EQ(ColorToHex({10, 171, 205, 7}, true), "#0AABCD07");
}

class RimsTest : public GarageFixture {
protected:
    void SetUp() override {
        BootAndWait();
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSelect"));
        // The garage objects are looked up one frame after the tap that opens the panel.
        engine->Tick();
        rims = Get<RimsManager>("CanvasMenu/GaragePanel/GarageManagers");
        truck = Get<VehicleMod>("Truck_0");
        // An assertion rather than an expectation, because the tests dereference both pointers
        // without checking them.
        ASSERT_TRUE(rims && truck);
    }
    // Reads the front left rim only, as a sample for the whole set.
    Color RimColor() const { return truck->RimsFL->GetComponent<Renderer>()->material()->color(); }
    RimsManager* rims = nullptr;
    VehicleMod* truck = nullptr;
};

// No ad network in these: the rims panel keeps a choice only through the rewarded placement,
// whose notice then says no ad is ready.
TEST_F(RimsTest, PureRedIsStoredAsSixOrEightDigitsAfterTheAd) {
    // The same colour goes through both formats. The painted colour must not depend on the format,
    // only the text in ColorCode does.
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        rims->displayAlpha = alpha;
        rims->UpdateColor(Color::red);
        EXPECT_EQ(RimColor(), Color::red);
        EXPECT_EQ(rims->ColorCode, alpha ? "#FF0000FF" : "#FF0000");
        rims->TombolRewardedRimsColor();
        EXPECT_FALSE(Prefs().HasKey("RimsColor0"));  // no ad was ready
        EXPECT_TRUE(Logged("Ad not ready!"));
    }
}

TEST_F(RimsTest, TheColourPickerPaintsTheRimsAndTwoConnectionsAgree) {
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonRimsColor"));
    engine->Tick();
    rims->RimsPaint();  // a second connection: each change runs UpdateColor twice
    int changes = 0;
    // Counts the picker's own change events, not the UpdateColor calls they cause, so the doubled
    // connection does not double this number.
    rims->colorPicker->onColorChanged.AddListener([&](Color) { ++changes; });
    // The picker starts at the truck's stock grey #7C7C7C (value 124/255); a tap on the
    // square's right edge, halfway up, gives hue 1 (red again) at saturation 0.5.
    auto* square = rims->colorPicker->GetComponent<RectTransform>();
    // The press lands half a pixel inside the right edge, so the point still belongs to the
    // square.
    Rect r = square->ScreenRect();
    auto events = EventSystem::current();
    events->PointerDown(0, {r.x + r.width - 0.5f, r.y + r.height * 0.5f});
    events->PointerUp(0, {r.x + r.width - 0.5f, r.y + r.height * 0.5f});
    // Press and release at the same point amount to one change.
    EXPECT_EQ(changes, 1);
    // The largest channel stays at 124 (7C), and saturation 0.5 halves the other two to 62 (3E).
    EXPECT_EQ(rims->ColorCode, "#7C3E3E");
    EXPECT_TRUE(Active("CanvasMenu/GaragePanel/CustomArea/RimsColorTab/RimsColorModal"));
    EXPECT_NEAR(RimColor().g, 62 / 255.0f, 1e-4f);
}

TEST_F(RimsTest, AKeptRimModelIsStoredButTheNextTruckHasItsTemplateRims) {
    // Taken before the tap, since choosing a rim model replaces the mesh on this same filter.
    auto stock = truck->RimsFL->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonRims"));
    engine->Tick();
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomArea/RimsTab/Rims (4)"));
    // Buttons are numbered from 1 and rim models from 0, so "Rims (4)" selects 3.
    EXPECT_EQ(rims->RimNumber, 3);
    EXPECT_NE(truck->RimsFL->GetComponent<MeshFilter>()->sharedMesh(), stock);
    Object::Destroy(rims->gameObject()->GetComponent<RimsManager>()->RimsModelModal.get());
    Prefs().SetInt("ModelRims0", 3);  // as the reward stores it
    VehicleMod* next = MakeTruck(0);
    // Although the key for truck 0 holds 3, the new truck still carries the mesh name recorded
    // before the change.
    EXPECT_EQ(next->RimsFL->GetComponent<MeshFilter>()->sharedMesh()->name, stock->name);
}

TEST_F(RimsTest, LeavingTheModificationTabHidesItsHotspotsAndUndoesTheBodyPreview) {
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonModification"));
    engine->Tick();
    EXPECT_TRUE(Active("CanvasMenu/GaragePanel/ModificationButton"));
    // A preview shows the part without this test storing any choice, so leaving the tab has to
    // hide it again.
    truck->PreviewVariant("RoofCap", 2);
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonBody"));
    EXPECT_FALSE(Active("CanvasMenu/GaragePanel/ModificationButton"));
    EXPECT_FALSE(Active("CanvasMenu/GaragePanel/CustomArea/ModificationTab"));
    EXPECT_TRUE(Active("CanvasMenu/GaragePanel/CustomArea/BodyTab"));
    EXPECT_FALSE(IsShown(truck, "RoofCap_2"));
}

}  // namespace
}  // namespace kv::test
