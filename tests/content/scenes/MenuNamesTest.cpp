/*
 * Checks that the menu labels show a readable name for each truck and driver, and fall back to the
 * template's own name when the name table has no entry. The two menu tests append an unknown
 * template to the real list, then step through it by tapping the buttons and reading the labels.
 * The last test calls the lookup functions directly, without a scene.
 */
#include "content/names/DisplayNames.h"
#include "tests/support/GameFixture.h"

namespace kv {
namespace {

class MenuNamesTest : public test::GameFixture {
protected:
    MenuManager* menu() { return Get<MenuManager>("MenuManager"); }
    // The same scene object carries both this component and the MenuManager.
    CharacterMenu* drivers() { return Get<CharacterMenu>("MenuManager"); }
    std::string Shown(const std::string& path) { return Get<Text>(path)->text(); }
    /// A template the name table has never heard of.
    static TemplatePtr Stranger(const std::string& name) {
        // The builder captures the name by copy because it can run after Stranger has returned.
        return MakeTemplate(name, [name] { return GameObject::Create(name); });
    }
};

TEST_F(MenuNamesTest, BrowsingEveryTruckShowsItsNameBesideItsIndexAndAnUnknownOneItsTemplateName) {
    Boot();
    // Goes in between Boot and the wait, so the truck is already in the list when the home panel
    // appears.
    menu()->vehicles.push_back(Stranger("Truck_Prototype"));
    engine->RunFor(10.6);
    const std::vector<std::string> names = {"Kestrel 6x4 Box Van", "Harrier 6x4 Tanker", "Osprey 4x2 Tipper",
                                            "Merlin 4x2 Flatbed", "Truck_Prototype"};
    ASSERT_EQ(menu()->vehicles.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Read straight after the tap, before any frame: the console's `click` then `get` sees it.
        EXPECT_EQ(Shown("CanvasMenu/HomePanel/TruckName"), names[i]);
        EXPECT_EQ(Shown("CanvasMenu/HomePanel/CarNumber"), std::to_string(i)) << "the index stays in its own label";
        // Five names need only four taps. The last pass checks the label and leaves the stranger
        // selected for the steps below.
        if (i + 1 < names.size()) {
            ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonNext"));
        }
    }
    engine->Tick();
    EXPECT_EQ(Shown("CanvasMenu/HomePanel/TruckName"), "Truck_Prototype") << "the stranger's truck stands, no crash";

    // Back down by the operation, as the console's `call` does: the name follows by the next frame.
    menu()->PrevCar();
    // From index 4 the step back leads to index 3, the flatbed.
    engine->Tick();
    EXPECT_EQ(Shown("CanvasMenu/HomePanel/TruckName"), "Merlin 4x2 Flatbed");

    auto lines = RunScript("get CanvasMenu/HomePanel/TruckName\n");
    ASSERT_EQ(lines.size(), 1u);
    // Stays empty if the dump holds no Text component, so the comparison below fails instead of
    // passing unnoticed.
    std::string text;
    for (const auto& c : lines[0]["components"])
        if (c["type"] == "Text") text = c["fields"]["text"];
    EXPECT_EQ(text, "Merlin 4x2 Flatbed");
}

TEST_F(MenuNamesTest, BrowsingEveryDriverShowsTheirNameAndAnUnknownOneItsTemplateName) {
    BootAndWait();
    drivers()->characters.push_back(Stranger("Character_Guest"));  // the panel loads its list when it starts
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    engine->Tick();
    const std::vector<std::string> names = {"Budi", "Sari",  "Agus",  "Dewi",    "Joko",  "Rina",
                                            "Eko",  "Tono",  "Wati",  "Yanto",   "Lina",  "Bambang",
                                            "Putri", "Hendra", "Maya", "Slamet", "Character_Guest"};
    ASSERT_EQ(drivers()->characters.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Shown("CanvasMenu/CharacterPanel/DriverName"), names[i]);
        if (i + 1 < names.size()) {
            ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonNext"));
            // Unlike the truck loop, a frame runs after each tap here, so this test does not
            // require the driver's name to change within the tap itself.
            engine->Tick();
        }
    }
    // Back home the stored driver returns, and its name with it.
    ASSERT_TRUE(Tap("CanvasMenu/CharacterPanel/ButtonBack"));
    engine->Tick();
    ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonDriver"));
    engine->Tick();
    // Browsing ended on the last entry and nothing was selected, so reopening the panel shows the
    // first driver again and not the guest.
    EXPECT_EQ(Shown("CanvasMenu/CharacterPanel/DriverName"), "Budi");
}

TEST(DisplayNames, ATemplateOutsideTheTableKeepsItsOwnName) {
    EXPECT_EQ(TruckDisplayName("Truck_2"), "Osprey 4x2 Tipper");
    EXPECT_EQ(DriverDisplayName("Character11"), "Bambang");
    // The lookup is exact: an index past the end, a lower-case first letter or a trailing space
    // all miss. Drivers run from Character0 to Character15, so Character16 is the first one
    // outside. Each name goes through both functions and must come back unchanged.
    for (std::string_view unknown : {"", "Truck_9", "truck_0", "Character16", "Character0 "}) {
        EXPECT_EQ(TruckDisplayName(unknown), unknown);
        EXPECT_EQ(DriverDisplayName(unknown), unknown);
    }
}

}  // namespace
}  // namespace kv
