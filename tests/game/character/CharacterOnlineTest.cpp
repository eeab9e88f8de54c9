// The driver in an online room: the model, getting out and in and the emotes reach the other
// players as buffered calls, so a player who joins later replays them and sees the driver as
// its owner left it. Real room clients and the embedded room server on loopback.
#include "game/character/CharacterManager.h"
#include "game/vehicle/ButtonManager.h"
#include "protocol/Wire.h"
#include "tests/support/OnlinePlayFixture.h"

namespace kv::test {
namespace {

// Checks the driver's network calls from both sides: first the game owns the driver and recording
// clients collect what it sends, then a recording client plays the owner and the game joins late.
// Both directions rest on buffered calls, which the room replays in the order they were sent, so
// the final state depends on that order. Since delivery takes time, the tests wait on conditions
// instead of reading results straight after a call.
class CharacterOnlineTest : public OnlinePlayFixture {
protected:
    /// The calls `player` received for view `viewID`, by name.
    static std::vector<std::string> CallsFor(const RecordingPlayer& player, int viewID) {
        // The order of arrival is kept, because the tests compare whole sequences. Filtering by
        // view leaves out calls meant for the truck or for other objects.
        std::vector<std::string> names;
        for (const auto& c : player.calls)
            if (c.viewID == viewID) names.push_back(c.name);
        return names;
    }
};

TEST_F(CharacterOnlineTest, ALaterJoinerReceivesTheModelGetOutDanceAndGetInInOrder) {
    // Set before the room is made, as the driver's first buffered call carries this index; the
    // arguments are compared with 3 at the end.
    Prefs().SetInt("CharacterID", 3);
    OnlineManager* online = OpenLobby();
    ASSERT_NE(online, nullptr);
    online->RoomNameInput->SetText("Jalan kaki");
    online->ButtonCreateRoom();
    ASSERT_TRUE(Run([&] { return Network::InRoom() && online->Player != nullptr; }));
    GameObject* driver = online->Player->transform()->Find("Driver")->gameObject();
    auto* manager = driver->GetComponent<CharacterManager>();
    // Calls are addressed by view, and the driver's is the truck's plus one, so its story can be
    // told apart from the truck's.
    const int driverView = driver->GetComponent<NetworkView>()->viewID;
    EXPECT_EQ(driverView, online->Player->GetComponent<NetworkView>()->viewID + 1) << "the driver has its own handle";
    EXPECT_EQ(manager->DoorSensor->tag(), CharacterManager::kEntryTag) << "my own truck's zone is mine to use";

    auto& early = Other("Early");
    // This client is in the room before anything happens to the driver, so it gets the later calls
    // live, while the one joining at the end gets them from the buffer.
    early.client->JoinRoom("Jalan kaki", "");
    ASSERT_TRUE(Run([&] { return early.inRoom; }));
    // The condition is never true, so the wait runs its full length and its result is not needed.
    Run([] { return false; }, 200);  // the truck settles: a standstill lets the driver out
    auto* buttons = FindObjectOfType<ButtonManager>();
    ASSERT_NE(buttons, nullptr);
    buttons->TombolWalk();
    ASSERT_FALSE(manager->Driving);
    EXPECT_TRUE(manager->Communicator->activeSelf()) << "shown over a walking driver online";
    // The zone must have noticed the driver first, or the ride request further down would be
    // refused and the last call never sent.
    ASSERT_TRUE(Run([&] { return manager->SensorButtonDriving; }));
    buttons->TombolDancing(1);
    buttons->TombolDancing(9);  // no such emote: nothing played, nothing sent
    buttons->TombolRide();
    ASSERT_TRUE(manager->Driving);
    EXPECT_FALSE(manager->Communicator->activeSelf());

    // Emote 9 has no entry, so a call sent for it would break the comparison as an extra element.
    const std::vector<std::string> story = {"RPC_Character", "RPC_turunKendaraan", "RPC_Dancing", "RPC_naikKendaraan"};
    auto& late = Other("Late");
    late.client->JoinRoom("Jalan kaki", "");
    // Waiting for at least this many calls and then comparing for equality means a surplus call
    // already received fails the test and is not overlooked.
    ASSERT_TRUE(Run([&] { return CallsFor(late, driverView).size() >= story.size(); }));
    EXPECT_EQ(CallsFor(late, driverView), story);
    ASSERT_TRUE(Run([&] { return CallsFor(early, driverView).size() >= story.size(); }));
    EXPECT_EQ(CallsFor(early, driverView), story) << "a player already there sees it live";
    for (const auto& c : late.calls) {
        if (c.viewID != driverView) continue;
        EXPECT_EQ(c.sender, Network::LocalPlayer().actorNumber);
        // Only the model and the dance carry an argument, one 32-bit integer each; getting out and
        // in are sent with an empty list.
        const NetArgs expected = c.name == "RPC_Character" ? NetArgs{int32_t{3}}
                                 : c.name == "RPC_Dancing"  ? NetArgs{int32_t{1}}
                                                            : NetArgs{};
        EXPECT_EQ(c.args, expected) << c.name;
    }
}

TEST_F(CharacterOnlineTest, JoiningLateTheGameSeatsAnotherPlayersDriverAfterGetOutDanceAndGetIn) {
    OnlineManager* online = OpenLobby();
    ASSERT_NE(online, nullptr);
    auto& other = Other("Sari");
    other.client->CreateRoom("Konvoi", {});
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // Sari's truck and driver (two views), her driver's story, then a second truck whose
    // driver call names no driver there is, and a third that never sends one.
    const int base = other.localActor * wire::kViewsPerActor + 1;
    const std::string name = online->Vehicle[0]->name;
    // Every truck takes two views, so the trucks are base, base + 2 and base + 4, and their
    // drivers base + 1, base + 3 and base + 5. The 8 m spacing keeps them apart.
    for (int truck = 0; truck < 3; ++truck)
        other.client->Instantiate(base + truck * 2, name, Vector3(truck * 8.0f, 0.5f, 30), Quaternion::identity, 0, 2);
    const int driverView = base + 1;
    // All of these are sent before the game joins, so it can learn of them only through the
    // buffer. The get-in comes last and must win over the get-out before it.
    other.client->Rpc(driverView, "RPC_Character", RpcTarget::OthersBuffered, 0, {int32_t{7}});
    other.client->Rpc(driverView, "RPC_turunKendaraan", RpcTarget::OthersBuffered, 0, {});
    other.client->Rpc(driverView, "RPC_Dancing", RpcTarget::OthersBuffered, 0, {int32_t{1}});
    other.client->Rpc(driverView, "RPC_naikKendaraan", RpcTarget::OthersBuffered, 0, {});
    other.client->Rpc(base + 3, "RPC_Character", RpcTarget::OthersBuffered, 0, {int32_t{42}});

    ASSERT_TRUE(Network::JoinRoom("Konvoi"));
    auto managerOf = [](int view) -> CharacterManager* {
        // The view does not exist until the replayed instantiation arrives, so null is an expected
        // answer while polling.
        NetworkView* v = Network::GetView(view);
        return v ? v->GetComponent<CharacterManager>() : nullptr;
    };
    ASSERT_TRUE(Run([&] { return managerOf(driverView) && managerOf(driverView)->Character != nullptr && online->Player; }));
    // The model is the first call of the story, so its presence does not show that the rest has
    // been applied; these extra rounds give the later calls time.
    Run([] { return false; }, 30);
    CharacterManager* theirs = managerOf(driverView);
    EXPECT_EQ(theirs->Character->name(), "Character7");
    EXPECT_TRUE(theirs->Driving) << "seated, as its owner left it";
    // Getting out detaches the driver, so being under the truck again shows that the get-in was
    // replayed as well.
    EXPECT_EQ(theirs->transform()->parent(), Network::GetView(base)->transform());
    EXPECT_EQ(theirs->transform()->localPosition(), theirs->myPosition);
    EXPECT_TRUE(theirs->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(theirs->DoorSensor->tag(), "Untagged") << "nobody gets into another player's truck";

    // Waiting for the message proves that the bad index has been handled, so the null model below
    // is not merely a call still on its way.
    ASSERT_TRUE(Run([&] { return Logged("No driver 42"); }));
    EXPECT_EQ(managerOf(base + 3)->Character, nullptr) << "a driver index outside the list is ignored";
    EXPECT_EQ(managerOf(base + 5)->Character, nullptr) << "no model before its owner names one";
    CharacterManager* mine = online->Player->transform()->Find("Driver")->gameObject()->GetComponent<CharacterManager>();
    // The entry tag depends on who owns the truck: the player's own door keeps it in the same room
    // where the other player's has none.
    EXPECT_EQ(mine->DoorSensor->tag(), CharacterManager::kEntryTag);
}

}  // namespace
}  // namespace kv::test
