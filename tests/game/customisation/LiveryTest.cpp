/*
 * Exercises the player's own picture and the ready-made liveries through the running menu, from
 * choosing one to finding it on the truck. A picture is written to the test's gallery folder and
 * handed to the own-livery panel by Pick; the rewarded button then starts an ad, and the livery is
 * kept when that ad has run out. Results are read from the preferences Livery0 and LiveryReady0,
 * the copied file and the texture names on the truck's materials. The two keys must not exist
 * together. WatchAd also waits for the next ad, so a later reward in the same test can start.
 */
#include "game/customisation/LiveryImage.h"
#include "game/customisation/LiveryManager.h"
#include "game/customisation/LiveryReadyManager.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "tests/game/customisation/GarageFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// The two livery panels of the real menu on the display truck (truck 0), with a data folder
// and a gallery folder of its own; the ad network fills, so keeping needs a watched ad.
class LiveryTest : public GarageFixture {
protected:
    // The order matters: the folders exist before the engine is given the data path, the start-up
    // ad is closed before the menu is tapped, and time passes so that a rewarded ad can load. The
    // panels are looked up after the garage has been opened.
    void SetUp() override {
        root = fs::temp_directory_path() / ("kestrovan-livery-" + std::to_string(::getpid()));
        // The path holds just the process id, so tests in one process share it; clearing it keeps
        // one test's copies out of the next.
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "pictures" / "a");
        fs::create_directories(root / "pictures" / "b");
        StartEngine(nullptr, (root / "data").string());
        NewProcess();
        UseAds();
        BootAndWait();
        if (Active("AdOverlay")) {
            ASSERT_TRUE(Tap("AdOverlay/ButtonClose"));
        }
        engine->RunFor(1.5);
        ASSERT_TRUE(Tap("CanvasMenu/HomePanel/ButtonSelect"));
        own = Get<LiveryManager>("CanvasMenu/GaragePanel/GarageManagers");
        ready = Get<LiveryReadyManager>("CanvasMenu/GaragePanel/GarageManagers");
        truck = Get<VehicleMod>("Truck_0");
        ASSERT_TRUE(own && ready && truck);
        engine->Tick();  // the panels start
    }
    /// Watches the rewarded ad to its end, closes it and waits for the next one to load.
    void WatchAd() {
        // The wait runs just past a five-second countdown. The overlay is closed only if it is up,
        // so this also works where the button brought up no ad.
        engine->RunFor(5.2);
        if (Active("AdOverlay")) {
            EXPECT_TRUE(Tap("AdOverlay/ButtonClose"));
        }
        engine->RunFor(1.2);
    }
    void TearDown() override { fs::remove_all(root); }

    /// A square picture of one colour, as a PNG file.
    std::string Picture(const std::string& name, int w, int h, Color c = Color::red) {
        Texture2D t(w, h);
        std::vector<Color> pixels(static_cast<std::size_t>(w * h), c);
        (void)t.SetPixels(pixels);
        auto bytes = t.EncodeToPNG();
        return Write(name, bytes);
    }
    /// A PNG header declaring `w` x `h`, followed by no image data.
    std::string Header(const std::string& name, uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        // PNG stores sizes with the highest byte first, so 3265 is written as 0, 0, 12, 193.
        for (uint32_t v : {w, h})
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
        b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
        return Write(name, b);
    }
    // The name may include a subfolder, such as "a/same.png", but that folder must already exist
    // because the stream does not create it. The stream closes within its statement, so the file
    // is complete when the path is returned.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = root / "pictures" / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // GetLivery makes the request that Provide answers, so the two calls must stay in this order.
    // The tick gives the panel a frame before the caller checks it.
    void Pick(const std::string& path) {
        own->GetLivery();
        Gallery::Provide(path);
        engine->Tick();
    }
    std::string BodyTexture() const {
        auto t = truck->materialBody->mainTexture();
        return t ? t->name : "";
    }
    std::string GlassTexture() const {
        auto t = truck->materialGlass->mainTexture();
        return t ? t->name : "";
    }
    // Having neither key is fine, since that is the state after a reset; just the pair together
    // fails.
    void ExpectAtMostOneLiveryKey() const {
        EXPECT_FALSE(Prefs().HasKey("Livery0") && Prefs().HasKey("LiveryReady0"));
    }

    fs::path root;
    LiveryManager* own = nullptr;
    LiveryReadyManager* ready = nullptr;
    VehicleMod* truck = nullptr;
};

// The sizes sit on the edges of the rules: 3265 is one pixel over the limit, 2000 by 1999 is one
// short of square, and 3264 by 3264 passes both checks, so its missing image data is what gets it
// refused.
TEST_F(LiveryTest, PicturesThatAreNotSmallSquarePngsAreRefusedWithAMessageAndNothingChanges) {
    std::string big = (root / "pictures" / "huge.png").string();
    {
        std::ofstream(big, std::ios::binary) << "\x89PNG\r\n\x1a\n";
        fs::resize_file(big, 50u * 1024u * 1024u);  // sparse: 50 MB on paper
    }
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"wider than 3264", Header("wide.png", 3265, 3265), "at most 3264 pixels"},
        {"not square", Header("tall.png", 2000, 1999), "must be square"},
        {"at the limit but its data is corrupt", Header("corrupt.png", 3264, 3264), "damaged"},
        {"not an image", Write("notes.png", {'h', 'e', 'l', 'l', 'o'}), "must be a PNG"},
        {"a JPEG", Write("photo.jpg", Texture2D(8, 8).EncodeToJPG()), "must be a PNG"},
        {"50 MB", big, "too big"},
        {"gone", (root / "pictures" / "missing.png").string(), "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pick(c.path);
        EXPECT_TRUE(Active("CanvasMenu/GaragePanel/CustomArea/LiveryTab/ModalLivery/TombolBad") ||
                    own->tombolBad->activeSelf());
        EXPECT_FALSE(own->tombolGood->activeSelf());
        EXPECT_NE(own->problemText->text().find(c.message), std::string::npos) << own->problemText->text();
        // The keep button is pressed despite the refusal and the time for a whole ad passes, to
        // show that this route stores nothing either.
        own->TombolRewardedLivery();
        WatchAd();
        EXPECT_FALSE(Prefs().HasKey("Livery0"));
        // The folder may be absent or empty, since no picture has been kept.
        EXPECT_TRUE(!fs::exists(root / "data" / "liveries") || fs::is_empty(root / "data" / "liveries"));
        EXPECT_EQ(BodyTexture(), "Truck0_paint");  // the template livery
    }
}

// A ready-made livery is stored first, so the test can see its key replaced by the new picture's
// key.
TEST_F(LiveryTest, AKeptPictureIsCopiedUnderTheGamesNameAndPaintsBodyAndGlass) {
    Prefs().SetInt("LiveryReady0", 1);
    Pick(Picture("mine.png", 64, 64));
    ASSERT_TRUE(own->tombolGood->activeSelf());
    EXPECT_EQ(own->liveryPreview->sprite()->texture->width(), 512);
    own->TombolRewardedLivery();
    EXPECT_TRUE(Prefs().HasKey("LiveryReady0"));  // nothing changes before the ad has run out
    // The overlay is not closed here: the reward comes from the countdown ending, not from the
    // close button.
    engine->RunFor(5.2);
    std::string copy = (root / "data" / "liveries" / "Livery0.png").string();
    // The preference holds the full path of the copy, while the texture is named after the file
    // alone.
    EXPECT_EQ(Prefs().GetString("Livery0"), copy);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(Prefs().HasKey("LiveryReady0"));
    EXPECT_EQ(BodyTexture(), "Livery0.png");
    EXPECT_EQ(GlassTexture(), "Livery0.png");
    EXPECT_TRUE(Logged("Image copied to: " + copy));
}

// Red is kept first, then blue from another folder under the same file name. Both land in
// Livery0.png, so the copy must end up blue.
TEST_F(LiveryTest, TwoPicturesOfTheSameNameEachReplaceTheTrucksOneCopy) {
    for (Color c : {Color::red, Color::blue}) {
        Pick(Picture(c == Color::red ? "a/same.png" : "b/same.png", 16, 16, c));
        own->TombolRewardedLivery();
        WatchAd();
    }
    // The starting size is a placeholder; pixel (3, 3) lies inside the picture only once LoadImage
    // has taken over the file's 16 by 16 size.
    Texture2D copy(2, 2);
    std::ifstream in(root / "data" / "liveries" / "Livery0.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(copy.LoadImage(bytes));
    EXPECT_EQ(copy.GetPixel(3, 3), Color::blue);
}

// The steps form one sequence, each starting from what the last one left: own picture, ready-made,
// an own picture whose ad is closed early, and so on. Reordering them changes which transitions
// are covered.
TEST_F(LiveryTest, TheTwoLiveryKindsExcludeEachOtherAfterEveryOperation) {
    std::string picture = Picture("x.png", 32, 32);
    const std::function<void()> steps[] = {
        [&] { Pick(picture); own->TombolRewardedLivery(); WatchAd(); },
        [&] { ready->TombolChangeLivery(2); ready->TombolRewardedLiveryReady(); WatchAd(); },
        [&] { Pick(picture); own->TombolRewardedLivery(); engine->RunFor(1.0); Tap("AdOverlay/ButtonClose"); engine->RunFor(1.2); },  // closed early
        [&] { ready->ResetLiveryPreview(); },
        [&] { Pick(picture); own->TombolRewardedLivery(); WatchAd(); },
        [&] { own->ResetLivery(); },
        [&] { ready->TombolChangeLivery(3); ready->TombolRewardedLiveryReady(); WatchAd(); },
        [&] { ready->ResetLivery(); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        ExpectAtMostOneLiveryKey();
    }
}

// A thumbnail tapped without an ad is a preview. Leaving the tab must bring back whatever was kept
// before it: the own picture, the kept ready-made livery or the template.
TEST_F(LiveryTest, AnUnkeptThumbnailIsUndoneByATabChange) {
    struct Case {
        const char* name;
        std::function<void()> store;
        std::string body;
    } cases[] = {
        {"the own picture", [&] { Pick(Picture("own.png", 16, 16)); own->TombolRewardedLivery(); WatchAd(); },
         "Livery0.png"},
        {"the kept ready-made livery", [&] { ready->TombolChangeLivery(1); ready->TombolRewardedLiveryReady(); WatchAd(); },
         ready->DesignLivery.at(1)->name},
        {"the template", [] {}, "Truck0_paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row kept, whichever kind it was; without this the template row
        // would still show the ready-made livery.
        own->ResetLivery();
        c.store();
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonLiveryReady"));
        engine->Tick();
        // Button names count from 1 and DesignLivery from 0, so Livery_5 shows entry 4.
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomArea/LiveryReadyTab/LiveryGrid/Livery_5"));  // number 4
        EXPECT_EQ(BodyTexture(), ready->DesignLivery.at(4)->name);
        ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonRims"));
        EXPECT_EQ(BodyTexture(), c.body);
    }
}

TEST_F(LiveryTest, TheThumbnailGridHasOneNumberedButtonPerReadyMadeLivery) {
    ASSERT_TRUE(Tap("CanvasMenu/GaragePanel/CustomCar/ButtonLiveryReady"));
    engine->Tick();
    auto* grid = At("CanvasMenu/GaragePanel/CustomArea/LiveryReadyTab/LiveryGrid");
    ASSERT_EQ(grid->transform()->childCount(), static_cast<int>(ready->DesignLivery.size()));
    EXPECT_EQ(Get<Text>("CanvasMenu/GaragePanel/CustomArea/LiveryReadyTab/LiveryGrid/Livery_1/Number")->text(), "1");
    // Emptying the list and generating again must also remove the buttons already there, not
    // merely add none.
    ready->DesignLivery.clear();
    ready->GenerateLiveryButtons();
    engine->Tick();
    EXPECT_EQ(grid->transform()->childCount(), 0);
    EXPECT_TRUE(Logged("⚠️ Tidak ada texture di Resources/Livery/"));
}

// The number comes back as written, so "Livery (3)" gives 3, with or without the space. A name
// without brackets, with a non-number in them or with a different word gives no value.
TEST(HandPlacedButtonNames, TheNumberInTheNameSelectsTheEntryBeforeIt) {
    struct Case {
        const char* name;
        const char* word;
        std::optional<int> number;
    } cases[] = {
        {"Livery (3)", "Livery", 3}, {"Livery(12)", "Livery", 12}, {"Rims (2)", "Rims", 2},
        {"Livery", "Livery", std::nullopt}, {"Livery (x)", "Livery", std::nullopt}, {"Rims (2)", "Livery", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberInName(c.name, c.word), c.number) << c.name;
}

}  // namespace
}  // namespace kv::test
