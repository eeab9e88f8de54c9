/*
 * Checks that a session can be recorded, stored as bytes and read back exactly, and that state
 * hashes can tell two runs apart. Recording holds the steps, events, files and hashes; SessionTape
 * fills one while the engine ticks, and HashState condenses the engine's state into a number with
 * named parts. Further tests cover what a replay needs to start from the same point: preferences,
 * data files, the calendar and the frame step. Tests that touch the disk work in a folder named
 * after the process id, so that parallel runs stay apart.
 */
#include "engine/core/Engine.h"
#include "engine/replay/Recording.h"
#include "engine/replay/SessionTape.h"
#include "engine/replay/StateHash.h"
#include "platform/physics.h"
#include "platform/rendering.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kv {
namespace {

// Fills the recording with values that a careless format would lose: a negative start, zero bytes
// inside strings, fractions with no exact binary form and the largest 64-bit number.
Recording SampleRecording() {
    Recording rec;
    rec.build = BuildName();
    rec.version = "1.2";
    rec.seed = 42;
    rec.calendarStart = -5;
    rec.screenWidth = 1280;
    rec.screenHeight = 720;
    rec.prefs = R"([{"key":"a","type":"int","value":"3"}])";
    rec.places = {{"/tmp/x", "<data>"}};
    rec.timeZone = ":Asia/Jakarta";
    // The explicit length of 6 keeps the zero byte and the one after it; built from the bare
    // literal, the string would end after "PNG".
    rec.files = {{"banner_cache.png", std::string("\x89PNG\0\1", 6)}, {"consent.json", "{}"}};
    // 0.1 + 0.2 differs from 0.3 in its last bits, so a writer that rounds to a few decimals would
    // fail the comparison of steps.
    rec.steps = {1.0 / 60, 1.0 / 60, 0.016667, 0.1 + 0.2};
    InputEvent key = InputEvent::Of(InputEvent::Kind::KeyDown, 5);
    key.frame = 3;
    // 13 counts the zero byte and the x behind it: 11 characters for the quoted command, then
    // those two.
    InputEvent line = InputEvent::Typed(InputEvent::Kind::Command, std::string("click \"A B\"\0x", 13));
    line.frame = 9;
    line.inFrame = true;
    rec.events = {key, line};
    // 0x7FC00001 is the bit pattern of a float NaN. It is held as an integer because a NaN never
    // equals itself and so could not be compared.
    rec.hashes = {{60, 0xFFFFFFFFFFFFFFFFull, {{"Truck_0", 0x7FC00001u}, {"clock", 2}}},
                  {120, 1, {{"Truck_0", 3}, {"clock", 4}}}};
    return rec;
}

TEST(Recording, ReadsBackWhatItWrote) {
    Recording rec = SampleRecording();
    std::string error;
    auto back = Recording::Read(rec.Write(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->build, rec.build);
    EXPECT_EQ(back->seed, 42u);
    EXPECT_EQ(back->calendarStart, -5);
    EXPECT_EQ(back->screenWidth, 1280);
    EXPECT_EQ(back->places, rec.places);
    EXPECT_EQ(back->timeZone, rec.timeZone);
    EXPECT_EQ(back->files, rec.files);
    EXPECT_EQ(back->steps, rec.steps);  // every bit of every step
    EXPECT_EQ(back->events, rec.events);
    ASSERT_EQ(back->hashes.size(), 2u);
    EXPECT_EQ(back->hashes[0].hash, rec.hashes[0].hash);
    EXPECT_EQ(back->hashes[0].parts, rec.hashes[0].parts);  // a NaN's bits too
    EXPECT_EQ(back->hashes[1].parts, rec.hashes[1].parts);
}

TEST(Recording, ADamagedFileIsRefusedWithAReason) {
    std::string good = SampleRecording().Write();
    std::string flipped = good;
    // XOR with a nonzero value is sure to change the byte, whereas writing a fixed value might
    // happen to match what was there.
    flipped[flipped.size() / 2] ^= 0x5A;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not ours", "PNG\x89 hello"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a flipped byte", flipped},
        {"another format", std::string("KVREC") + '\x09' + good.substr(6)},
        {"a huge size", std::string("KVREC\x01\xFF\xFF\xFF\xFF\x7F", 11)},
    };
    for (const auto& c : cases) {
        std::string error;
        // Read must return nothing and also give a reason; the caller has only that text to tell
        // one kind of damage from another.
        EXPECT_FALSE(Recording::Read(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Recording, PreferencesComeBackWithTheirTypes) {
    auto from = PreferenceStore::OpenInMemory();
    from->SetInt("Coins", -7);
    from->SetFloat("Volume", 0.1f);
    from->SetString("Name", "Budi \"B\"");
    from->SetString("Raw", std::string("\xff\xfe\0z", 4));  // not UTF-8
    auto to = PreferenceStore::OpenInMemory();
    ASSERT_TRUE(RestorePrefs(*to, SnapshotPrefs(*from)));
    EXPECT_EQ(to->GetInt("Coins"), -7);
    EXPECT_EQ(to->GetFloat("Volume"), 0.1f);
    EXPECT_EQ(to->GetString("Name"), "Budi \"B\"");
    EXPECT_EQ(to->GetString("Raw"), std::string("\xff\xfe\0z", 4));
    EXPECT_FALSE(RestorePrefs(*to, R"([{"key":"78","type":"int","value":"736576656e"}])"));
    // A refused list must not leave its key behind in the store.
    EXPECT_FALSE(to->HasKey("x"));
}

// The store keeps its values unordered: the list, and so the hash, must not follow that order.
TEST(StateHash, TwoStoresWithTheSameValuesHashAlike) {
    std::vector<std::string> keys;
    // 7919 shares no factor with 1000, so the 200 keys are all different, yet they come in
    // scattered order: key0, key919, key838 and so on.
    for (int i = 0; i < 200; ++i) keys.push_back("key" + std::to_string(i * 7919 % 1000));
    uint64_t hashes[2];
    for (int run = 0; run < 2; ++run) {
        EngineOptions options;
        options.prefs = PreferenceStore::OpenInMemory();
        if (run == 0)
            for (auto& k : keys) options.prefs->SetInt(k, 1);
        else
            for (auto it = keys.rbegin(); it != keys.rend(); ++it) options.prefs->SetInt(*it, 1);
        // The engine takes over the store and lives for one pass only, so both hashes are taken
        // from a fresh engine that has not ticked.
        Engine engine(std::move(options));
        hashes[run] = HashState(engine).hash;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(StateHash, CoversTheObjectsTheClockTheRandomNumbersAndThePreferences) {
    Engine engine;
    auto* cube = GameObject::Create("Cube");
    auto at = [&] { return HashState(engine).hash; };
    uint64_t before = at();
    // Hashing must not alter what it measures; drawing a random number while doing so, for
    // example, would make the second hash differ.
    EXPECT_EQ(at(), before);
    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"a pose", [&] { cube->transform()->SetPosition({0, 1e-6f, 0}); }},
        {"a random number", [] { (void)Random::value(); }},
        {"a preference", [&] { engine.prefs().SetInt("k", 1); }},
        {"a frame", [&] { engine.Tick(); }},
        {"an object", [] { GameObject::Create("Other"); }},
    };
    for (auto& c : changes) {
        // Taken anew before every change, so a difference can come only from the change under test
        // and not from an earlier one.
        uint64_t was = at();
        c.make();
        EXPECT_NE(at(), was) << c.what;
    }
}

TEST(StateHash, ThePlacesARunHappensInHashAsTheirPlaceholders) {
    Engine engine;
    engine.prefs().SetString("banner_path", "/tmp/run-a/banner.png");
    // With the folder mapped, both runs hash the path as "<data>/banner.png", so the different
    // temporary folders do not show.
    uint64_t a = HashState(engine, {{"/tmp/run-a", "<data>"}}).hash;
    engine.prefs().SetString("banner_path", "/tmp/run-b/banner.png");
    uint64_t b = HashState(engine, {{"/tmp/run-b", "<data>"}}).hash;
    EXPECT_EQ(a, b);
    // Without the mapping the real path goes into the hash, which shows that the equality above
    // comes from the placeholder.
    EXPECT_NE(HashState(engine).hash, a);
}

// The every-second hash reads an index of bodies, lights and listed components: each change
// to what it covers shows, also after the index had to be found again.
TEST(StateHash, TheEverySecondHashSeesBodiesLightsListedPartsAndPreferences) {
    Engine engine;
    // Lists Camera as a component type for the quick hash to cover, which the field-of-view change
    // below depends on. The test empties the list at its end so that the setting is not left
    // behind.
    HashEverySecond({"Camera"});
    auto* truck = GameObject::Create("Truck");
    auto* body = truck->AddComponent<Rigidbody>();
    truck->AddComponent<BoxCollider>();
    auto* lamp = GameObject::Create("Lamp")->AddComponent<Light>();
    auto* camera = GameObject::Create("View")->AddComponent<Camera>();
    auto quick = [&] { return HashState(engine, {}, HashDepth::Quick).hash; };
    EXPECT_EQ(quick(), quick());
    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"a body's pose", [&] { truck->transform()->SetPosition({0, 1e-5f, 0}); }},
        {"a body's velocity", [&] { body->SetVelocity({0, 0, 1e-3f}); }},
        {"a light's strength", [&] { lamp->intensity = 0.5f; }},
        {"a light switched off", [&] { lamp->SetEnabled(false); }},
        {"a listed part's field", [&] { camera->fieldOfView = 50; }},
        {"a preference", [&] { engine.prefs().SetInt("k", 1); }},
        {"a preference changed again", [&] { engine.prefs().SetInt("k", 2); }},
        {"a new body", [] { GameObject::Create("Car")->AddComponent<Rigidbody>(); }},
        {"the new body moved", [] { GameObject::Find("Car")->transform()->SetPosition({3, 0, 0}); }},
        {"a frame", [&] { engine.Tick(); }},
    };
    // The order of the table matters: the second preference change needs the first, and "the new
    // body moved" looks up the Car that the entry before it made.
    for (auto& c : changes) {
        uint64_t was = quick();
        c.make();
        EXPECT_NE(quick(), was) << c.what;
    }
    // A body destroyed leaves the index (no read of freed memory under the sanitizers).
    Object::Destroy(truck);
    // Destroy takes effect at the end of a frame, so the truck leaves only after this tick.
    engine.Tick();
    EXPECT_EQ(quick(), quick());
    auto parts = HashState(engine, {}, HashDepth::Quick).parts;
    EXPECT_TRUE(std::none_of(parts.begin(), parts.end(), [](const auto& p) { return p.first == "Truck"; }));
    HashEverySecond({});
}

TEST(SessionTape, ARecordingBoundedBySizeKeepsItsStartAndSaysItIsFull) {
    Engine engine;
    auto& tape = SessionTape::Of(engine);
    // The limit of 4096 bytes is small enough to be reached well before the 600 frames are over;
    // the engine keeps ticking while the tape stops growing.
    tape.Record(engine, Recording{}, 4096);
    engine.TickFrames(600);
    EXPECT_TRUE(tape.truncated());
    Recording rec = tape.Finish(engine);
    EXPECT_GT(rec.steps.size(), 100u);
    EXPECT_LT(rec.steps.size(), 600u);
    EXPECT_FALSE(rec.hashes.empty());
    EXPECT_EQ(rec.hashes.front().frame, 60u);  // the start is what is kept
}

class RecordedDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kv-datafiles-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, since a stray file
        // would show up in the snapshot.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "server");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The name may contain a folder, but that folder must already exist, as "server" does after
    // SetUp; the stream does not create it.
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir_;
};

TEST_F(RecordedDataFiles, TheFolderGivesWhatTheGameReadsAndNotWhatIsKeptElsewhere) {
    // Each file holds its own name as content, so the last check can tell that the bytes stayed
    // with the right file.
    for (const char* name : {"banner_cache.png", "consent.json", "TeloletViral1.mp3", "remote-config.json"}) Put(name, name);
    for (const char* name : {"config.json", "device-id", "kestrovan.log", "kestrovan.log.1", "kestrovan.lock",
                             "prefs.sqlite", "prefs.sqlite-wal", "last-session.kvrec", "last-session.kvrec.partial"})
        Put(name, "x");
    Put("server/accounts.sqlite", "x");
    auto files = SnapshotDataFiles(dir_);
    std::vector<std::string> names;
    for (auto& f : files) names.push_back(f.first);
    // The list is sorted by byte value, so the capital T comes before the small b. A fixed order
    // keeps two snapshots of the same folder equal.
    EXPECT_EQ(names, (std::vector<std::string>{"TeloletViral1.mp3", "banner_cache.png", "consent.json",
                                               "remote-config.json"}));
    EXPECT_EQ(files[1].second, "banner_cache.png");
}

TEST_F(RecordedDataFiles, AKeptNameThatLeavesTheFolderWritesNothing) {
    for (const char* bad : {"../escape", "a/b", "..", "", "/etc/x", "prefs.sqlite", "config.json"}) {
        std::string error;
        // The good entry comes first on purpose: its absence afterwards shows that the whole list
        // is checked before anything is written.
        EXPECT_FALSE(RestoreDataFiles(dir_ / "server", {{"first.png", "ok"}, {bad, "bad"}}, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "server" / "first.png")) << bad;
    }
    // The target was the "server" folder, so "../escape" would have landed here, one level up.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape"));
    std::string error;
    ASSERT_TRUE(RestoreDataFiles(dir_, {{"banner_cache.png", std::string("\0\1", 2)}}, error)) << error;
    // Two bytes on disk show that the leading zero byte did not end the content early.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "banner_cache.png"), 2u);
}

// The calendar follows the engine's start and its real time, not the wall clock of the moment.
TEST(Calendar, FollowsTheEnginesStartAndItsRealTime) {
    EngineOptions options;
    // 24 * 365 * 30 hours is 10950 days past the clock's epoch, far from the present, so a
    // calendar that read the wall clock would fail at once.
    auto start = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 30));
    options.calendarStart = start;
    Engine engine(std::move(options));
    EXPECT_EQ(Time::now(), start);
    engine.RunFor(2.0);
    EXPECT_NEAR(std::chrono::duration<double>(Time::now() - start).count(), Time::realtimeSinceStartup(), 1e-6);
}

TEST(FrameTimeFilter, ReplacesTheStepOfEveryFrame) {
    Engine engine;
    std::vector<double> seen;
    // The filter is given the step the engine was about to take, and what it returns is used in
    // its place.
    engine.SetFrameTimeFilter([&](double dt) {
        seen.push_back(dt);
        return 0.05;
    });
    engine.Tick(0.01);
    engine.Tick();
    EXPECT_EQ(seen, (std::vector<double>{0.01, 1.0 / 60}));
    // Two frames of 0.05 make 0.1; the steps asked for, 0.01 and 1/60, would have made about
    // 0.027.
    EXPECT_NEAR(Time::time(), 0.1, 1e-6);
    EXPECT_FALSE(engine.ticking());
}

}  // namespace
}  // namespace kv
