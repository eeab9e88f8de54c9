// The delivery loop in the real play scene, driven through the console as a player would: take,
// load at the pick-up, deliver at the drop-off, the money kept in a real preferences file; and
// the ways a delivery ends unpaid or survives.
#include "content/deliveries/DeliveryTable.h"
#include "game/deliveries/DeliveryManager.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/TeleportManager.h"
#include "game/vehicle/TruckRecovery.h"
#include "platform/physics.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScreenLayout.h"

#include <fmt/format.h>

#include <filesystem>
#include <unistd.h>

namespace kv::test {
namespace {

// Holds the play scene and three pointers into the run that is going on. The preferences lie in a
// real file, so a test can launch again and find what was kept.
class DeliveryLoop : public GameFixture {
protected:
    void SetUp() override { Launch(); }
    // Serves as the start of every test and as a restart in the middle of one. The pointers are
    // looked up again each time, because those of the previous run must not be used after it.
    void Launch() {
        // The store is opened anew on the same file, so what the next run knows of the last has to
        // have gone through the disk.
        Relaunch(PreferenceStore::OpenFile(file));
        RunScript("pref set GameType string Offline\nscene Play\nwait 10.6\n");
        engine->RunFor(1.5);
        manager = Get<DeliveryManager>("Managers/DeliveryManager");
        gps = GPSManager::Instance();
        truck = GameObject::FindWithTag("Player");
        // When this fails during SetUp, googletest does not run the test body, so the tests use
        // the pointers without checking them.
        ASSERT_TRUE(manager && gps && truck);
        ASSERT_FALSE(manager->offers.empty());
    }
    // Takes the same index that an offer's pick-up and drop-off and the GPS use. The index is not
    // checked, so it has to be a valid one.
    GameObject* Place(int destination) const { return gps->destinationPoints[destination].get(); }
    /// Puts the truck a few metres from a destination and lets it settle there.
    void StopAt(int destination, float off = 4.0f) {
        Vector3 p = Place(destination)->transform()->position();
        // With the default offset, a destination at (100, 2, 50) puts the truck at (104, 2.5, 50):
        // beside the point and half a metre up, so that it comes down onto the ground. The three
        // seconds also give the manager time to load or unload, which callers check straight
        // afterwards.
        RunScript(fmt::format("place tag:Player {} {} {}\nwait 3\n", p.x + off, p.y + 0.5f, p.z));
    }
    // Only builds the script text; the caller runs it. The two frames let the call take effect
    // before the next check.
    std::string Call(const std::string& what) {
        return "call Managers/DeliveryManager DeliveryManager " + what + "\nframes 2\n";
    }
    /// A destination that is neither end of the offer.
    int Elsewhere(const DeliveryOffer& o) const {
        // The loop has no upper bound and needs at least three destinations. At most two indices
        // are skipped, so it ends by 2: an offer from 0 to 1 gives 2, one from 1 to 2 gives 0.
        for (int i = 0;; ++i)
            if (i != o.pickup && i != o.dropoff) return i;
    }
    bool LoadShown() const {
        // The load is recognised by the start of its name among the truck's direct children.
        for (int i = 0; i < truck->transform()->childCount(); ++i)
            if (truck->transform()->GetChild(i)->gameObject()->name().starts_with("DeliveryLoad")) return true;
        return false;
    }
    float Mass() const { return truck->GetComponent<Rigidbody>()->mass(); }

    static std::filesystem::path FreshFile() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("kestrovan-deliveries-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir / "prefs.sqlite";
    }
    // Set when the fixture object is made, which googletest does anew for each test. Every test
    // therefore starts without money, while a second Launch in the same test finds the same file.
    std::filesystem::path file = FreshFile();
    DeliveryManager* manager = nullptr;
    GPSManager* gps = nullptr;
    GameObject* truck = nullptr;
};

TEST_F(DeliveryLoop, TakenLoadedAndDeliveredPaysAndIsKeptAcrossARestart) {
    // A copy, so the expected places, mass and pay stay the same whatever the manager does to its
    // list while the delivery runs.
    const DeliveryOffer offer = manager->offers[0];
    EXPECT_NE(offer.pickup, offer.dropoff);
    EXPECT_GT(offer.distance, 0.0f);
    EXPECT_EQ(offer.pay, DeliveryTable().Pay(offer.distance, offer.mass));
    const float empty = Mass();

    RunScript(Call("TakeDelivery 0"));
    // The active delivery is an index into the offers, so 0 is a running delivery and -1 means
    // none.
    EXPECT_EQ(manager->active, 0);
    EXPECT_EQ(manager->pickup, Place(offer.pickup)->name());
    EXPECT_EQ(manager->dropoff, Place(offer.dropoff)->name());
    EXPECT_EQ(gps->currentDestinationIndex, offer.pickup) << "the GPS leads to the pick-up first";
    EXPECT_TRUE(Active("GPSRoute"));
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol/ButtonCancelDelivery"));

    // Stopped at the pick-up: loaded, heavier, the GPS to the drop-off.
    StopAt(offer.pickup);
    ASSERT_TRUE(manager->loaded);
    EXPECT_FLOAT_EQ(Mass(), empty + offer.mass);
    EXPECT_EQ(gps->currentDestinationIndex, offer.dropoff);
    EXPECT_TRUE(LoadShown()) << "the load shows on the truck";
    EXPECT_LT(manager->timeLeft, offer.parTime);

    StopAt(offer.dropoff);
    EXPECT_EQ(manager->active, -1);
    EXPECT_FALSE(manager->loaded);
    EXPECT_FLOAT_EQ(Mass(), empty) << "unloaded, the truck weighs what it did";
    // The mass is back already, but the load's objects get one more frame to leave the truck.
    engine->Tick();
    EXPECT_FALSE(LoadShown());
    EXPECT_TRUE(Active("CanvasOffline/PanelDelivered"));
    // The file started empty, so the balance is exactly this one delivery: a pay of 500 with a
    // bonus of 100 would give 600.
    const int earned = offer.pay + offer.bonus;  // well within the par time
    EXPECT_EQ(Prefs().GetInt("Money"), earned);
    EXPECT_EQ(Prefs().GetInt("DeliveriesDone"), 1);
    EXPECT_EQ(manager->level, DeliveryTable().Level(1));
    EXPECT_NE(Get<Text>("CanvasOffline/PanelKontrol/MoneyLevel")->text().find(std::to_string(earned)), std::string::npos);

    Launch();
    EXPECT_EQ(Prefs().GetInt("Money"), earned);
    EXPECT_EQ(Prefs().GetInt("DeliveriesDone"), 1);
    // The manager is the new run's object here, so its money and count can only have come from the
    // file.
    EXPECT_EQ(manager->money, earned);
    EXPECT_EQ(manager->deliveriesDone, 1);
}

TEST_F(DeliveryLoop, EndsUnpaidWhenCancelledOrTeleportedLoadedButSurvivesAResetAndAnEmptyTeleport) {
    enum class Act { Cancel, TeleportElsewhere, TeleportEmpty, Reset };
    struct Case {
        const char* name;
        bool loadFirst;
        Act act;
        // Whether the delivery is still running after the act.
        bool kept;
    };
    const Case cases[] = {
        {"cancel before loading", false, Act::Cancel, false},
        {"cancel loaded", true, Act::Cancel, false},
        {"teleport loaded", true, Act::TeleportElsewhere, false},
        {"teleport before loading", false, Act::TeleportEmpty, true},
        {"reset truck loaded", true, Act::Reset, true},
    };
    auto* teleport = Get<TeleportManager>("Managers/TeleportManager");
    ASSERT_TRUE(teleport);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that keeps its delivery leaves it running: the reset case follows an empty
        // teleport that did. It is cancelled before the mass is measured, so no cargo counts as
        // part of the empty truck.
        if (manager->active >= 0) RunScript(Call("Cancel"));
        const float empty = Mass();
        // Read again in each round, as the list may have changed when the last delivery ended.
        const DeliveryOffer offer = manager->offers[0];
        RunScript(Call("TakeDelivery 0"));
        if (c.loadFirst) {
            StopAt(offer.pickup);
            ASSERT_TRUE(manager->loaded);
        }
        switch (c.act) {
            case Act::Cancel: RunScript(Call("Cancel")); break;
            // Both teleports make the same call to a place outside the offer. What differs is
            // whether the truck was loaded first.
            case Act::TeleportElsewhere: teleport->ObjectTeleport(Place(Elsewhere(offer))); break;
            case Act::TeleportEmpty: teleport->ObjectTeleport(Place(Elsewhere(offer))); break;
            case Act::Reset:
                ASSERT_TRUE(truck->GetComponent<TruckRecovery>());
                truck->GetComponent<TruckRecovery>()->ResetToRoad();
                break;
        }
        engine->RunFor(0.5);
        EXPECT_EQ(manager->active >= 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(manager->loaded, c.loadFirst);
        }
        // Cargo is expected only when the delivery both was loaded and goes on, as after the
        // reset. The empty teleport keeps its delivery but adds no mass.
        EXPECT_FLOAT_EQ(Mass(), empty + (c.kept && c.loadFirst ? offer.mass : 0.0f));
        // All cases share one preferences file, so money paid by an earlier case would still show
        // in a later one.
        EXPECT_EQ(Prefs().GetInt("Money"), 0) << "nothing paid";
    }
}

TEST_F(DeliveryLoop, BadCallsChangeNothing) {
    // One index below the list and one past its end.
    for (const char* bad : {"TakeDelivery -1", "TakeDelivery 99"}) {
        RunScript(Call(bad));
        EXPECT_EQ(manager->active, -1) << bad;
    }
    RunScript(Call("Cancel"));  // nothing to cancel
    EXPECT_EQ(manager->active, -1);
    const auto lines = RunScript("get Managers/DeliveryManager\n");
    ASSERT_FALSE(lines.empty());
    const std::string shown = lines.back().dump();
    // The names are searched with their quotes, so that a short one such as pay is not found
    // inside a longer name.
    for (const char* field : {"offers", "active", "cargo", "pickup", "dropoff", "loaded", "pay", "distance", "timeLeft"})
        EXPECT_NE(shown.find(std::string("\"") + field + "\""), std::string::npos) << field;
}

TEST_F(DeliveryLoop, TheDeliveryLineAndCancelLieOverNoControl) {
    RunScript(Call("TakeDelivery 0"));
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/ButtonCancelDelivery"));
    EXPECT_EQ(Faults("delivery taken"), "");
    // Back to the default size, so the layout check leaves no other resolution behind.
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(DeliveryTableRules, LevelsGrowWithDeliveriesAndPayWithDistanceAndMass) {
    const DeliveryRules& r = DeliveryTable();
    EXPECT_EQ(r.Level(0), 1);
    EXPECT_EQ(r.Level(1), 2);
    // A further delivery may leave the level as it is, but must not lower it.
    EXPECT_LE(r.Level(5), r.Level(6));
    // Each comparison changes one argument only: first the distance at 2000 kg, then the mass at a
    // distance of 1000.
    EXPECT_LT(r.Pay(1000, 2000), r.Pay(2000, 2000));
    EXPECT_LT(r.Pay(1000, 2000), r.Pay(1000, 9000));
    for (int truck = 0; truck < 4; ++truck) {
        bool carries = false;
        for (const auto& kind : r.cargo) carries = carries || kind.truck == truck;
        EXPECT_TRUE(carries) << "truck " << truck << " has cargo to carry";
    }
}

}  // namespace
}  // namespace kv::test
