// A player's garage session through the console, then a restart of the app: the truck in the
// menu and in the play scene shows every choice kept after a rewarded ad.
#include "game/customisation/VehicleMod.h"
#include "platform/prefs.h"
#include "tests/support/GameFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// Runs the game inside the test process on a real prefs.sqlite. The folder outlives the engine, so
// a test can drop the engine, call Launch() again and see what was kept.
class GarageSession : public GameFixture {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kestrovan-garage-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // The gallery picture lives outside the data folder, which lets the test tell the player's
        // original from the copy the game keeps.
        fs::create_directories(root / "pictures");
        Launch();
    }
    void TearDown() override {
        // The engine goes first because its preference store is a file inside the folder removed
        // next.
        engine.reset();
        fs::remove_all(root);
    }
    // Used for the first start and for the restart. Both open the same prefs.sqlite and data
    // folder, and that is how the choices reach the second engine.
    void Launch() {
        StartEngine(PreferenceStore::OpenFile(root / "data" / "prefs.sqlite"), (root / "data").string());
        NewProcess();
        UseAds();
    }
    // Writes a real PNG of 64 by 64 pixels, all in one green, and returns its path for the
    // script's gallery command.
    std::string Picture() {
        Texture2D t(64, 64);
        std::vector<Color> pixels(64 * 64, Color{0.1f, 0.8f, 0.3f, 1});
        (void)t.SetPixels(pixels);
        auto bytes = t.EncodeToPNG();
        fs::path p = root / "pictures" / "stripes.png";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed out. Binary mode keeps the PNG bytes unchanged.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // The same checks serve the menu truck and the play scene truck. ASSERT_TRUE leaves just this
    // helper, so a missing truck fails the test without a null being followed.
    static void ExpectChoices(VehicleMod* truck, const std::string& copy) {
        ASSERT_TRUE(truck);
        EXPECT_TRUE(truck->transform()->Find("Mods/Exhaust_1")->gameObject()->activeSelf());
        // A body texture carries the file name of its picture. Livery0.png here proves that the
        // own livery is shown and not the ready-made one kept earlier.
        EXPECT_EQ(truck->materialBody->mainTexture()->name, fs::path(copy).filename().string());
        EXPECT_EQ(truck->materialGlass->mainTexture()->name, fs::path(copy).filename().string());
        EXPECT_EQ(truck->colorCode, "#FF0066");
        // The hex pairs of #FF0066 are 255, 0 and 102, so the stored text and the colour on the
        // rim are compared as the same value.
        EXPECT_EQ(ToColor32(truck->RimsFL->GetComponent<Renderer>()->material()->color()), (Color32{255, 0, 102, 255}));
    }
    fs::path root;
};

TEST_F(GarageSession, EveryKeptChoiceComesBackInTheMenuAndThePlaySceneAfterARestart) {
    Boot();
    std::string picture = Picture();
    // Each choice follows the same path: open a tab, pick, press the button that starts the ad,
    // wait it out. The order matters for the liveries, since the own one must come after the
    // ready-made one to replace it. The rim colour 1 0 0.4 becomes #FF0066 because 0.4 * 255 = 102
    // = 0x66; its hue is 5.6 / 6 = 0.9333333, the first number given to Pick. The raw string is
    // split once to insert the picture's path.
    auto replies = RunScript(R"S(
        wait 10.6
        click AdOverlay/ButtonClose
        wait 1.2
        click CanvasMenu/HomePanel/ButtonSelect
        frames 2
        # A body mod: try the second exhaust, then watch the ad to its end.
        click CanvasMenu/GaragePanel/CustomCar/ButtonModification
        click CanvasMenu/GaragePanel/ModificationButton/Exhaust/Hotspot/Button
        frames 2
        click CanvasMenu/GaragePanel/CustomArea/ModificationTab/ModificationPanel/List/Exhaust_Button_1/TryButton
        click CanvasMenu/GaragePanel/CustomArea/ModificationTab/ModificationPanel/List/Exhaust_Button_1/WatchAdButton
        wait 5.2                   # the ad runs to its end and closes; the next one loads
        wait 1.2
        pref get Exhaust_v1_0
        # A ready-made livery.
        click CanvasMenu/GaragePanel/CustomCar/ButtonLiveryReady
        frames 2
        click CanvasMenu/GaragePanel/CustomArea/LiveryReadyTab/LiveryGrid/Livery_3
        click CanvasMenu/GaragePanel/CustomArea/LiveryReadyTab/LiveryReadyModal/ButtonKeep
        wait 5.2                   # the ad runs to its end and closes; the next one loads
        wait 1.2
        pref get LiveryReady0
        # An own livery from the gallery: it replaces the ready-made one.
        click CanvasMenu/GaragePanel/CustomCar/ButtonLivery
        frames 2
        click CanvasMenu/GaragePanel/CustomArea/LiveryTab/ButtonPick
        gallery )S" + picture + R"S(
        click CanvasMenu/GaragePanel/CustomArea/LiveryTab/ModalLivery/TombolGood
        wait 5.2                   # the ad runs to its end and closes; the next one loads
        wait 1.2
        # A rim model and a rim colour.
        click CanvasMenu/GaragePanel/CustomCar/ButtonRims
        frames 2
        click "CanvasMenu/GaragePanel/CustomArea/RimsTab/Rims (2)"
        click CanvasMenu/GaragePanel/CustomArea/RimsTab/RimsModelModal/ButtonKeep
        wait 5.2                   # the ad runs to its end and closes; the next one loads
        wait 1.2
        click CanvasMenu/GaragePanel/CustomCar/ButtonRimsColor
        call CanvasMenu/GaragePanel/CustomArea/RimsColorTab/ColorPicker ColorPicker SetColor 1 0 0.4
        call CanvasMenu/GaragePanel/CustomArea/RimsColorTab/ColorPicker ColorPicker Pick 0.9333333 1
        click CanvasMenu/GaragePanel/CustomArea/RimsColorTab/RimsColorModal/ButtonKeep
        wait 5.2
        pref get Livery0
        pref get LiveryReady0
        pref get ModelRims0
        pref get RimsColor0
    )S");
    for (const auto& r : replies) EXPECT_FALSE(r.contains("error")) << r.dump();
    for (const auto& r : replies) {
        // Not every command answers with a hit field. Where there is one, false means the click
        // did not land, and later checks would fail for a less obvious reason.
        if (!r.contains("hit")) continue;
        EXPECT_TRUE(r["hit"].get<bool>()) << r.dump();
    }
    // The stored path must be the copy in the data folder, not the picture that was picked, so the
    // livery does not depend on the player's original file.
    std::string copy = (root / "data" / "liveries" / "Livery0.png").string();
    // Guards the subtraction below: with fewer than four replies, size() - fromEnd would wrap
    // round to a huge index.
    ASSERT_GE(replies.size(), 4u);
    // Counts from the end, so commands added earlier in the script do not shift the checks.
    // pref(4) is Livery0, the first of the last four gets, and pref(1) is RimsColor0.
    auto pref = [&](std::size_t fromEnd) { return replies[replies.size() - fromEnd]; };
    EXPECT_EQ(pref(4)["value"], copy);
    // The earlier get of LiveryReady0 came before the own livery was kept; by now the key is gone.
    EXPECT_EQ(pref(3)["type"], "none");
    EXPECT_EQ(pref(2)["value"], 1);
    EXPECT_EQ(pref(1)["value"], "#FF0066");

    engine.reset();  // the app is closed
    Launch();
    BootAndWait();
    // The truck is looked up by name in the menu and by the Player tag in the play scene, because
    // each scene has its own truck object to dress from the preferences.
    ExpectChoices(Get<VehicleMod>("Truck_0"), copy);
    OpenPlay("Offline");
    ExpectChoices(GameObject::FindWithTag("Player")->GetComponent<VehicleMod>(), copy);
}

}  // namespace
}  // namespace kv::test
