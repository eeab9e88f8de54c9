/*
 * Checks the horn sets from stored settings to the sound calls that come out. Unlock values,
 * vehicle number and clip paths are written to Prefs before the scene opens or the truck is made,
 * because the rows and clips that come up depend on them. Horns are then pressed through the
 * panel's buttons or straight on TeloletManager. An AudioRecorder keeps the audio calls in order,
 * and sentCalls shows what would go to the other players.
 */
#include "tests/support/GameFixture.h"

#include "engine/audio/AudioRecorder.h"
#include "game/horns/BasuriControl.h"
#include "game/horns/TeloletManager.h"
#include "tests/engine/audio/Encoders.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kv {
namespace {

class HornSets : public test::GameFixture {
protected:
    // Stores 3, the value that opens a row; the row test below shows that 0, 1 and a missing key
    // leave it shut. The tests call this before OpenPlay.
    void Unlock(std::string_view set, int vehicle = 0) { Prefs().SetInt(BasuriControl::UnlockKey(set, vehicle), 3); }
    TeloletManager* Horns() { return Get<TeloletManager>("tag:Player"); }
    BasuriControl* Panel() { return Get<BasuriControl>("CanvasOffline/PanelKontrol/PanelBasuri"); }
    static std::vector<std::string> Names(const std::vector<AudioClipPtr>& set) {
        std::vector<std::string> out;
        for (auto& c : set) out.push_back(c->name());
        return out;
    }
};

// The name lists are compared as whole vectors, so a changed order fails as well as a missing
// clip. Order matters because a press picks its clip by index.
TEST_F(HornSets, SetsComeFromTheirFoldersInLoaderOrder) {
    OpenPlay("Offline");
    ASSERT_NE(Horns(), nullptr);
    EXPECT_EQ(Names(Horns()->sirene), Names(Resources::LoadAll<AudioClip>("Sirene")));
    EXPECT_EQ(Names(Horns()->teloletV3), Names(Resources::LoadAll<AudioClip>("V3")));
    EXPECT_EQ(Names(Horns()->teloletV4), Names(Resources::LoadAll<AudioClip>("V4")));
    EXPECT_EQ(Horns()->sirene.size(), 3u);
    EXPECT_FALSE(Horns()->viralReady) << "no downloaded horn on a fresh store";
}

TEST_F(HornSets, AnUnlockedSetGetsItsRowAndALockedOneNone) {
    struct Case {
        const char* set;
        std::optional<int> value;
        bool shown;
    };
    // The nullopt entry writes no key at all, so a missing key is tried apart from a stored 0. The
    // stored 1 shows that a non-zero value is not enough.
    const Case cases[] = {{"Sirene", 3, true},          {"TeloletV3", 3, true},      {"TeloletV4", 1, false},
                          {"TeloletViral1", std::nullopt, false}, {"TeloletViral2", 0, false}, {"TeloletViral3", 3, true}};
    Prefs().SetInt("VehicleID", 0);
    for (const Case& c : cases)
        if (c.value) Prefs().SetInt(BasuriControl::UnlockKey(c.set, 0), *c.value);
    Prefs().SetInt(BasuriControl::UnlockKey("TeloletV4", 1), 3);  // another truck's unlock counts for nothing here
    OpenPlay("Offline");
    for (const Case& c : cases)
        EXPECT_EQ(At(std::string("CanvasOffline/PanelKontrol/PanelBasuri/") + c.set)->activeSelf(), c.shown) << c.set;
    // The panel must hold the player's own manager, or its buttons would sound horns on some other
    // object.
    EXPECT_EQ(Panel()->teloletManager.get(), Horns());
}

TEST_F(HornSets, PanelButtonOnePlaysTheFirstClipAndANewHornCutsTheOldOne) {
    Unlock("Sirene");
    Unlock("TeloletV3");
    OpenPlay("Offline");
    // Made after the scene has opened, so that rec.played holds the results of the taps and not of
    // the loading.
    AudioRecorder rec(*engine);
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/PanelBasuri/Sirene/Button1"));
    // One press gives two entries, a Stop and then a PlayOneShot. The other tests count on this
    // pair when they expect the list to grow by 2.
    ASSERT_EQ(rec.played.size(), 2u);
    EXPECT_EQ(rec.played[0].kind, "Stop");
    EXPECT_EQ(rec.played[1].kind, "PlayOneShot");
    EXPECT_EQ(rec.played[1].clip, Horns()->sirene[0]->name());
    EXPECT_FLOAT_EQ(rec.played[1].volume, 1.0f);
    engine->TickFrames(5);
    AudioSource* source = Horns()->audioSource;
    // The siren must still be sounding here, otherwise the count of 1 after the next tap would not
    // prove that anything was cut.
    ASSERT_TRUE(source->isPlaying());
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/PanelBasuri/TeloletV3/Button2"));
    // One-shots overlap on a source, so without the Stop the siren and the V3 horn would both
    // count and this would be 2.
    EXPECT_EQ(source->oneShotCount(), 1) << "the siren stopped; only the V3 horn sounds";
    // Buttons are numbered from 1 and clips from 0, so Button2 plays index 1.
    EXPECT_EQ(rec.played.back().clip, Horns()->teloletV3[1]->name());
    EXPECT_TRUE(Horns()->sentCalls.empty()) << "offline nothing is sent";
}

TEST_F(HornSets, OnlineAPressPlaysHereAndSendsTheSetsCall) {
    struct Case {
        void (TeloletManager::*press)(int);
        int nomor;
        const char* sent;  // empty: nothing played, nothing sent
    };
    // The siren set has three clips, so 0 to 2 are valid and 3 is the first index past the end.
    // The -1 tries the other side of the range.
    const Case cases[] = {{&TeloletManager::TombolSirene, 0, "RPC_Sirene 0"},
                          {&TeloletManager::TombolTeloletV3, 2, "RPC_TeloletV3 2"},
                          {&TeloletManager::TombolTeloletV4, 1, "RPC_TeloletV4 1"},
                          {&TeloletManager::TombolSirene, 3, ""},
                          {&TeloletManager::TombolTeloletV4, -1, ""}};
    // Set before the truck is made, so that it starts as an online one.
    Prefs().SetString("GameType", "Online");
    auto templates = Resources::LoadAll<Template>("Vehicle");
    auto* truck = Instantiate(*templates[0]);
    engine->Tick();
    auto* horns = truck->GetComponent<TeloletManager>();
    AudioRecorder rec(*engine);
    for (const Case& c : cases) {
        // Both lists keep growing through the loop, so each case is measured against the sizes
        // just before its own press.
        std::size_t sent = horns->sentCalls.size(), played = rec.played.size();
        (horns->*c.press)(c.nomor);
        if (c.sent[0]) {
            ASSERT_EQ(horns->sentCalls.size(), sent + 1) << c.sent;
            EXPECT_EQ(horns->sentCalls.back(), c.sent);
            EXPECT_EQ(rec.played.size(), played + 2) << c.sent;
        } else {
            EXPECT_EQ(horns->sentCalls.size(), sent) << "out of the set: no call";
            EXPECT_EQ(rec.played.size(), played) << "out of the set: no sound";
        }
    }
    horns->TombolTeloletViral1();
    // Still the three calls from the valid cases above; the viral press added none.
    EXPECT_EQ(horns->sentCalls.size(), 3u) << "no viral clip loaded: nothing at all";
}

TEST_F(HornSets, ReceivedCallsPlayTheReceiversOwnClipsAndBadOnesAreDropped) {
    auto templates = Resources::LoadAll<Template>("Vehicle");
    auto* horns = Instantiate(*templates[1])->GetComponent<TeloletManager>();
    engine->Tick();
    AudioRecorder rec(*engine);
    // The return value tells whether the call was recognised with usable arguments, not whether a
    // sound came out. The two calls after this one return true and stay silent.
    EXPECT_TRUE(horns->ReceiveRpc("RPC_TeloletV4", {0}));
    EXPECT_EQ(rec.Count(horns->teloletV4[0]->name(), "PlayOneShot"), 1);
    EXPECT_TRUE(horns->ReceiveRpc("RPC_TeloletViral2", {})) << "a known call";
    EXPECT_TRUE(horns->ReceiveRpc("RPC_Sirene", {9})) << "a number outside the set";
    // The two entries are the Stop and PlayOneShot of the V4 horn. The silent calls must not even
    // stop it.
    EXPECT_EQ(rec.played.size(), 2u) << "no viral file 2 and no siren 9: silent";
    // A known name without its number is refused, unlike the number 9 above, which is accepted and
    // then ignored.
    EXPECT_FALSE(horns->ReceiveRpc("RPC_Sirene", {}));
    EXPECT_FALSE(horns->ReceiveRpc("RPC_Klakson", {1}));
    EXPECT_TRUE(Logged("[TeloletManager] Dropped the call RPC_Klakson"));
}

TEST_F(HornSets, ViralHornsLoadFromTheStoredPathsAndAMissingFileStaysSilent) {
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("kv-horns-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto mp3 = test::EncodeMp3(test::Sine(660, 0.4f, 1, 22050), 1, 22050);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene tries to load it.
    std::ofstream(dir / "TeloletViral1.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    std::ofstream(dir / "TeloletViral3.mp3", std::ios::binary) << "not an mp3 at all";
    // Three outcomes side by side: a file that decodes, a path with no file behind it, and a file
    // that exists but holds no mp3 data.
    Prefs().SetString("TeloletViral1", (dir / "TeloletViral1.mp3").string());
    Prefs().SetString("TeloletViral2", (dir / "gone.mp3").string());
    Prefs().SetString("TeloletViral3", (dir / "TeloletViral3.mp3").string());
    // Only the first horn is tapped on the panel and needs its row. The other two are pressed
    // directly on the manager further down.
    Unlock("TeloletViral1");
    OpenPlay("Offline");
    engine->TickFrames(10);
    TeloletManager* horns = Horns();
    // Ready means that loading is over, not that it worked: it is true here although two of the
    // three clips are null.
    EXPECT_TRUE(horns->viralReady);
    ASSERT_NE(horns->TeloletViral1, nullptr);
    EXPECT_EQ(horns->TeloletViral1->name(), "TeloletViral1");
    EXPECT_EQ(horns->TeloletViral2, nullptr);
    EXPECT_EQ(horns->TeloletViral3, nullptr);
    AudioRecorder rec(*engine);
    ASSERT_TRUE(Tap("CanvasOffline/PanelKontrol/PanelBasuri/TeloletViral1/Button"));
    EXPECT_EQ(rec.Count("TeloletViral1", "PlayOneShot"), 1);
    horns->TombolTeloletViral2();
    horns->TombolTeloletViral3();
    // Just the Stop and PlayOneShot of the first horn; the presses without a clip add nothing.
    EXPECT_EQ(rec.played.size(), 2u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv
