// The play scene's online half on a headless engine against the embedded room server, with
// real room clients on loopback as the other players.
#include "game/common/Tags.h"
#include "game/lights/VehicleLamp.h"
#include "game/online/ChatManager.h"
#include "game/online/Censor.h"
#include "game/online/LobbyManager.h"
#include "game/online/OnlineManager.h"
#include "game/online/RoomListEntry.h"
#include "game/online/VehicleNetwork.h"
#include "platform/sky.h"
#include "game/vehicle/VehicleInput.h"
#include "protocol/Wire.h"
#include "server/rooms/RoomServer.h"
#include "tests/support/OnlinePlayFixture.h"

namespace kv::test {
namespace {

// Adds nothing to the fixture; it only gives these tests their suite name.
class OnlinePlayTest : public OnlinePlayFixture {};

TEST_F(OnlinePlayTest, CreatingARoomFollowsTheNameAndPasswordRules) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    // Each row is one press of the create button with the outcome expected of it. A refused row
    // must leave the game in the lobby, and an accepted one is left again, so every row starts
    // from the same place.
    struct Case {
        const char* name;
        const char* password;
        bool created;
        bool nameWarning;
        bool passwordWarning;
        bool isProtected;
    } cases[] = {
        {"Abc", "", false, true, false, false},           // 3 letters
        {"Konvoi", "abc", false, false, true, false},     // 1 to 5 letters of password
        {"Konvoi", "abcdefg", true, false, false, false}, // 7 letters: an open room
        {"Konvoi2", "abc123", true, false, false, true},  // exactly 6: protected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        // Both warnings are hidden by hand first, so that one shown for an earlier row cannot pass
        // for the result of this one.
        manager->RoomNameWarning->SetActive(false);
        manager->PasswordWarning->SetActive(false);
        manager->RoomNameInput->SetText(c.name);
        manager->PasswordInput->SetText(c.password);
        manager->ButtonCreateRoom();
        // Checked without running the engine in between: the warnings have to be set within the
        // button call itself.
        EXPECT_EQ(manager->RoomNameWarning->activeSelf(), c.nameWarning);
        EXPECT_EQ(manager->PasswordWarning->activeSelf(), c.passwordWarning);
        if (!c.created) {
            // A refusal must not have begun any request, so the client state is still that of an
            // idle player in the lobby.
            EXPECT_EQ(Network::NetworkClientState(), ClientState::JoinedLobby);
            continue;
        }
        // Creation needs answers from the server, so unlike the warnings it has to be waited for.
        ASSERT_TRUE(Run([] { return Network::InRoom(); }));
        EXPECT_EQ(Network::CurrentRoom()->name, c.name);
        // The password \"abcdefg\" is accepted yet expected to give an unprotected room, while
        // \"abc123\" gives a protected one.
        EXPECT_EQ(Network::CurrentRoom()->isProtected, c.isProtected);
        EXPECT_TRUE(Network::CurrentRoom()->customProperties.empty()) << "the password is no room property";
        ASSERT_NE(manager->Player, nullptr);
        EXPECT_TRUE(manager->Player->GetComponent<NetworkView>()->isMine);
        manager->ButtonLeaveRoom();
        // The next row can create its room only once this departure has gone through.
        ASSERT_TRUE(Run([] { return Network::InLobby(); }));
        EXPECT_EQ(manager->Player, nullptr) << "the room's objects go when the room is left";
    }
}

TEST_F(OnlinePlayTest, ARoomNameKeepsItsLettersButListedWordsBecomeStars) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    auto& watcher = Other("Watcher");
    // The watcher stays in the lobby, so what it sees is the name the server lists, not the one
    // our own client holds.
    watcher.client->JoinLobby();
    manager->RoomNameInput->SetText("BadWord Konvoi");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    // One star for each letter: the seven of \"BadWord\" become seven stars, and the rest of the
    // name is untouched.
    EXPECT_EQ(Network::CurrentRoom()->name, "******* Konvoi");
    ASSERT_TRUE(Run([&] { return watcher.rooms.count("******* Konvoi") > 0; }));
}

TEST_F(OnlinePlayTest, AJoinerSeesTheLampsOffAndTheHazardOnAfterTwoLampPressesAndOneHazard) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Malam hari");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    auto* lamp = manager->Player->GetComponent<VehicleLamp>();
    ASSERT_NE(lamp, nullptr);
    // Two presses bring the lamps back to off, so a receiver ends in the right state only if it
    // gets both calls. Losing or merging one would leave its lamps different from ours.
    lamp->TombolLampu();
    lamp->TombolLampu();
    lamp->TombolHazard();
    EXPECT_FALSE(lamp->isShowing);
    EXPECT_TRUE(lamp->isHazard);

    // A second player, already in the room, and a third who joins afterwards both replay it.
    auto& early = Other("Early");
    early.client->JoinRoom("Malam hari", "");
    ASSERT_TRUE(Run([&] { return early.inRoom; }));
    auto& late = Other("Late");
    late.client->JoinRoom("Malam hari", "");
    // The truck's own start-up calls (suspension, mods) come first; the lamps follow in order.
    auto lampCalls = [&] {
        // Collected anew on each call, because the late player's record grows while the test
        // waits.
        std::vector<std::string> names;
        for (auto& c : late.calls)
            if (c.name.rfind("RPC_Lampu", 0) == 0 || c.name == "RPC_Hazard") {
                names.push_back(c.name);
                // The replayed calls must still name the truck's owner as their sender, although
                // they come to the late player from the room's buffer.
                EXPECT_EQ(c.sender, Network::LocalPlayer().actorNumber);
            }
        return names;
    };
    // Waiting for three or more lets the exact comparison below report a duplicated call.
    ASSERT_TRUE(Run([&] { return lampCalls().size() >= 3; }));
    EXPECT_EQ(lampCalls(), (std::vector<std::string>{"RPC_Lampu", "RPC_Lampu", "RPC_Hazard"}));
}

TEST_F(OnlinePlayTest, AnotherPlayersTruckAppearsFollowsItsStreamAndGoesWithItsOwner) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    auto& other = Other("Sari");
    // The other player made the room and switched its lamps before we came.
    RoomOptions options;
    // Six characters, the length that makes a room protected when the game creates one.
    options.password = "rahsia";
    other.client->CreateRoom("Sari's room", options);
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // The first id after the start of the other player's block, which cannot collide with ids from
    // our own actor's block.
    int view = other.localActor * wire::kViewsPerActor + 1;
    // The prefab name is taken from our own manager's list, so this client can build the copy when
    // the call reaches it.
    other.client->Instantiate(view, manager->Vehicle[0]->name, Vector3(0, 0.5f, 0), Quaternion::identity, 0, 2);
    // Buffered, and sent before we join: the lamp state checked on our copy further down can only
    // come from the room's replay.
    for (const char* call : {"RPC_Lampu", "RPC_Lampu", "RPC_Hazard"}) other.client->Rpc(view, call, RpcTarget::AllBuffered, 0, {});

    // Rows are made anew on every list update: look the row up each time.
    auto* lobby = FindObjectOfType<LobbyManager>();
    ASSERT_NE(lobby, nullptr);
    auto row = [] {
        auto rows = FindObjectsOfType<RoomListEntry>();
        return rows.empty() ? nullptr : rows[0];
    };
    ASSERT_TRUE(Run([&] { return row() != nullptr; }));
    EXPECT_TRUE(row()->LockIcon->activeSelf());
    row()->TombolJointRoomPassword();
    lobby->PasswordInput->SetText("salah1");
    lobby->ButtonValidation->Press();
    // All three are needed before going on: the warning is the result under test, the lobby is
    // where the next attempt starts, and the list must have a row again because the next step
    // presses one.
    ASSERT_TRUE(Run([&] { return lobby->PasswordWrong->activeSelf() && Network::InLobby() && row() != nullptr; }));
    EXPECT_FALSE(Network::InRoom()) << "the server refuses a wrong password";
    EXPECT_TRUE(lobby->PasswordPanel->activeSelf()) << "the dialog stays";

    row()->TombolJointRoomPassword();
    lobby->PasswordInput->SetText("rahsia");
    lobby->ButtonValidation->Press();
    // The truck comes as a replayed object, so the wait covers its view as well as the join.
    ASSERT_TRUE(Run([&] { return Network::InRoom() && Network::GetView(view) != nullptr; }));
    NetworkView* theirs = Network::GetView(view);
    EXPECT_FALSE(theirs->isMine);
    EXPECT_EQ(theirs->ownerNickName, "Sari");
    auto* lamp = theirs->GetComponent<VehicleLamp>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->isShowing);
    EXPECT_TRUE(lamp->isHazard);
    EXPECT_NE(theirs->gameObject(), manager->Player.get());
    // Only the local truck is found as the player.
    EXPECT_EQ(theirs->gameObject()->tag(), kRemotePlayerTag);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), std::vector<GameObject*>{manager->Player.get()});

    // Its stream drives the copy: inputs at once, the pose in steps (a 3 m gap, then a 12 m jump).
    NetStream s(true);
    // The reader takes values by position, so this order is part of the format. The fourth value
    // is the brake, checked below as 0.25, and the position and rotation come after the four
    // inputs.
    s.SendNext(0.5f);
    s.SendNext(1.0f);
    s.SendNext(0.0f);
    s.SendNext(0.25f);
    // Read before the stream is sent, so the expected target is relative to where the copy stood
    // before any correction.
    Vector3 start = theirs->transform()->position();
    s.SendNext(start + Vector3(3, 0, 0));
    s.SendNext(Quaternion::identity);
    other.client->Stream(view, s.data());
    auto* net = theirs->GetComponent<VehicleNetwork>();
    // The flag tells that a stream has been read; until then the fields checked below hold their
    // starting values.
    ASSERT_TRUE(Run([&] { return net->received; }));
    EXPECT_EQ(theirs->GetComponent<VehicleInput>()->Brake, 0.25f);
    // This compares the target and not the transform, so the result does not depend on how many
    // steps the copy has already taken towards it.
    EXPECT_EQ(net->correctPlayerPos, start + Vector3(3, 0, 0));

    // The owner's own truck is never moved by the correction.
    auto* mine = manager->Player->GetComponent<VehicleNetwork>();
    EXPECT_FALSE(mine->received);

    // The owner leaves: its truck goes on this client.
    Ref<GameObject> copy = theirs->gameObject();
    other.client->LeaveRoom();
    // A Ref compares equal to null once its object is destroyed, which a raw pointer would not do,
    // so this waits for the actual removal.
    ASSERT_TRUE(Run([&] { return copy == nullptr; }));
    EXPECT_TRUE(Network::IsMasterClient()) << "the master moves to the one who stays";
}

TEST_F(OnlinePlayTest, AWrongPasswordThenTheRightOneInTheSameDialogJoins) {
    ASSERT_NE(OpenLobby(), nullptr);
    auto& other = Other("Sari");
    RoomOptions options;
    options.password = "rahsia";
    other.client->CreateRoom("Sari's room", options);
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    auto* lobby = FindObjectOfType<LobbyManager>();
    ASSERT_NE(lobby, nullptr);
    // A function and not a stored list, since the rows are replaced by each update and old
    // pointers would dangle.
    auto rows = [] { return FindObjectsOfType<RoomListEntry>(); };
    ASSERT_TRUE(Run([&] { return !rows().empty(); }));

    // As a player: the row's lock button, a wrong password, then the right one without reopening.
    ASSERT_TRUE(UiPointer::Click(rows()[0]->JoinRoomPasswordButton.get()));
    ASSERT_TRUE(lobby->PasswordPanel->activeSelf());
    lobby->PasswordInput->SetText("salah1");
    // Clicking through the pointer, instead of calling Press, also requires that the button can be
    // reached on screen.
    ASSERT_TRUE(UiPointer::Click(lobby->ButtonValidation->gameObject()));
    // The refused attempt has to be over and the list filled again before the second try; pressing
    // earlier would test a join that overlaps the first.
    ASSERT_TRUE(Run([&] { return lobby->PasswordWrong->activeSelf() && Network::InLobby() && !rows().empty(); }));
    ASSERT_FALSE(Network::InRoom());
    ASSERT_TRUE(lobby->PasswordPanel->activeSelf());

    // Only the text changes here: the dialog must still know which room it was opened for.
    lobby->PasswordInput->SetText("rahsia");
    ASSERT_TRUE(UiPointer::Click(lobby->ButtonValidation->gameObject()));
    EXPECT_TRUE(Run([] { return Network::InRoom(); })) << "the second try joins";
    ASSERT_NE(Network::CurrentRoom(), nullptr);
    EXPECT_EQ(Network::CurrentRoom()->name, "Sari's room");
    // Success closes the dialog, whereas the refusal above left it open.
    EXPECT_FALSE(lobby->PasswordPanel->activeSelf());
}

TEST_F(OnlinePlayTest, AGameWhoseRoomPortIsTakenJoinsTheRoomsServedThere) {
    // Another game on this machine already serves rooms on the port.
    server::RoomServerThread first;
    std::string error;
    ASSERT_TRUE(first.Start(error)) << error;
    // The port has to be set before the lobby opens, because that is when the game's own rooms
    // would be started on it.
    Network::settings().port = first.port();
    ASSERT_NE(OpenLobby(), nullptr);
    // The game keeps the occupied port instead of moving to another, and so meets the players
    // already there.
    EXPECT_EQ(Port(), first.port());
    EXPECT_TRUE(Logged("joining the rooms on that port"));
}

TEST_F(OnlinePlayTest, ChatGoesThroughTheMasterUnderTheSendersRealName) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Ngobrol");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    auto* chat = FindObjectOfType<ChatManager>();
    ASSERT_NE(chat, nullptr);
    auto& other = Other("Sari");
    other.client->JoinRoom("Ngobrol", "");
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // Sari asks the master to relay, claiming another name; the line carries hers.
    other.client->Rpc(2, "sendChatMaster", RpcTarget::MasterClient, 0,
                      {false, std::string("halo :D :D"), std::string("Admin")});
    // The line goes from Sari to the master, which is this game, and only then into the chat, so
    // its arrival has to be waited for.
    ASSERT_TRUE(Run([&] { return chat->TextChat->text().find("halo") != std::string::npos; }));
    // The replacement for \":D\" begins with a space of its own. Together with the space typed
    // before each smiley, that puts two spaces in front of both sprites in the expected line.
    std::string sprite = " <size=150%><sprite=2><size=100%>";
    // The shown name is Sari, taken from the connection, although the call's last argument says
    // \"Admin\".
    EXPECT_EQ(chat->TextPlayer->text(),
              "<color=#00FF00>Sari : </color><color=#ffffffff>halo " + sprite + " " + sprite + "</color>\n");
    // A chat line sent straight to everybody, not by the master, is not shown.
    other.client->Rpc(2, "SendMsg", RpcTarget::All, 0, {true, std::string("palsu"), std::string("Budi")});
    // The log entry proves that the direct line arrived and was refused. Without this wait the
    // next check would also pass if the line were still on its way.
    ASSERT_TRUE(Run([&] { return Logged("not relayed by the master client"); }));
    EXPECT_EQ(chat->TextChat->text().find("palsu"), std::string::npos);
    // An empty message is not sent.
    chat->sendChatOfMaster("");
    // The line refused earlier must not surface through this send either.
    EXPECT_EQ(chat->TextChat->text().find("palsu"), std::string::npos);
}

TEST_F(OnlinePlayTest, TheMasterTellsItsSkyTimeToTheJoinerWhoAsksAndToNobodyElse) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->enviroSky, nullptr);
    // The clock is stopped so that the answer can be compared with the exact values set below,
    // down to the seconds.
    manager->enviroSky->progressTime = false;
    ASSERT_TRUE(manager->enviroSky->SetTime(2027, 40, 21, 15, 30));
    manager->RoomNameInput->SetText("Senja hari");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));

    auto& asker = Other("Asker");
    auto& bystander = Other("Bystander");
    // The bystander is in the same room when the question is asked, so only the addressing of the
    // answer can keep it out.
    bystander.client->JoinRoom("Senja hari", "");
    asker.client->JoinRoom("Senja hari", "");
    ASSERT_TRUE(Run([&] { return asker.inRoom && bystander.inRoom; }));
    asker.client->Rpc(1, "RPC_RequestEnviroTime", RpcTarget::MasterClient, 0, {});
    // Finds the answer among the recorded calls, or null while there is none. It is looked up
    // again on each use, so no pointer is kept while the record grows.
    auto answer = [&]() -> const Call* {
        for (auto& c : asker.calls)
            if (c.name == "RPC_SetEnviroTime") return &c;
        return nullptr;
    };
    ASSERT_TRUE(Run([&] { return answer() != nullptr; }));
    // The arguments are typed values, so the comparison needs int32_t exactly; the same number in
    // another type would not be equal.
    NetArgs expected{int32_t{2027}, int32_t{40}, int32_t{21}, int32_t{15}, int32_t{30}};
    EXPECT_EQ(answer()->args, expected);
    for (auto& c : bystander.calls) EXPECT_NE(c.name, "RPC_SetEnviroTime") << "the time goes to the asker alone";
}

TEST_F(OnlinePlayTest, AJoinerAsksTheMasterOnceAndSetsItsSkyToTheAnswer) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    // Stopped for the same reason as in the master's test: a running clock could move on from the
    // answer before the comparison.
    manager->enviroSky->progressTime = false;
    auto& master = Other("Master");
    master.client->CreateRoom("Pagi hari", {});
    ASSERT_TRUE(Run([&] { return master.inRoom; }));
    ASSERT_TRUE(Network::JoinRoom("Pagi hari"));
    ASSERT_TRUE(Run([&] { return !master.calls.empty(); }));
    // The question must be the very first call the master gets from the joiner.
    EXPECT_EQ(master.calls[0].name, "RPC_RequestEnviroTime");
    EXPECT_EQ(master.calls[0].viewID, 1);
    // The actor number addresses the answer to this client, where the room-wide calls in these
    // tests pass 0.
    master.client->Rpc(1, "RPC_SetEnviroTime", RpcTarget::Others, Network::LocalPlayer().actorNumber,
                       {int32_t{2030}, int32_t{200}, int32_t{6}, int32_t{5}, int32_t{4}});
    ASSERT_TRUE(Run([&] { return manager->enviroSky->GetTime().year == 2030; }));
    EXPECT_EQ(manager->enviroSky->GetTime(), (SkyTime{2030, 200, 6, 5, 4}));
    // Out-of-range values from another player leave the clock alone.
    master.client->Rpc(1, "RPC_SetEnviroTime", RpcTarget::Others, Network::LocalPlayer().actorNumber,
                       {int32_t{2031}, int32_t{999}, int32_t{25}, int32_t{0}, int32_t{0}});
    // A refusal gives nothing to wait for, so the engine runs for a while to let the bad values
    // arrive and be handled.
    Run([] { return false; }, 100);
    // The refused call carries the year 2031, so 2030 shows that not even its valid part was
    // applied.
    EXPECT_EQ(manager->enviroSky->GetTime().year, 2030);
    int asks = 0;
    // Each match adds 1. Counting at the end, after the answer and the wait, also catches a
    // question repeated later.
    for (auto& c : master.calls) asks += c.name == "RPC_RequestEnviroTime";
    EXPECT_EQ(asks, 1);
}

TEST_F(OnlinePlayTest, TheSixteenthPlayerClosesTheRoomAndTheNextDepartureReopensIt) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Penuh sekali");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    auto& watcher = Other("Watcher");
    watcher.client->JoinLobby();
    // The game itself is player 1, so i starts at 2 and equals the number of players in the room
    // once that client is in.
    for (int i = 2; i <= 16; ++i) {
        auto& p = Other("P" + std::to_string(i));
        p.client->JoinRoom("Penuh sekali", "");
        ASSERT_TRUE(Run([&] { return p.inRoom; })) << "player " << i;
        // The next client joins only after the game has counted this one, so the check at 15 sees
        // a settled room.
        ASSERT_TRUE(Run([&] { return Network::CurrentRoom()->playerCount() == i; }));
        // One player short of the limit the room must still be open and listed; this rules out
        // closing too early.
        if (i == 15) {
            EXPECT_TRUE(Network::CurrentRoom()->isOpen && Network::CurrentRoom()->isVisible);
        }
    }
    EXPECT_EQ(manager->playerCounter, 16);
    // The reference is to the player, not to the list's last slot, so it still means the sixteenth
    // after another client is added.
    RecordingPlayer& sixteenth = *others.back();
    // Seen from a client other than the master, so the closing has really gone through the server.
    ASSERT_TRUE(Run([&] { return !sixteenth.room.isOpen; }));
    EXPECT_FALSE(sixteenth.room.isVisible);
    ASSERT_TRUE(Run([&] { return watcher.rooms["Penuh sekali"].removedFromList; })) << "hidden from the lobby";
    auto& seventeenth = Other("P17");
    seventeenth.client->JoinRoom("Penuh sekali", "");
    // The attempt is expected to fail, so the test waits for the failure count and then checks
    // that the reason is the closed room.
    ASSERT_TRUE(Run([&] { return seventeenth.failures > 0; }));
    EXPECT_EQ(seventeenth.lastError, RoomError::GameClosed);

    sixteenth.client->LeaveRoom();
    ASSERT_TRUE(Run([&] { return Network::InRoom() && Network::CurrentRoom()->playerCount() == 15; }));
    // The manager's own counter has to follow departures as well as arrivals, in step with the
    // room's count.
    EXPECT_EQ(manager->playerCounter, 15);
    // Index 0 is the watcher, so index 1 is \"P2\", who is still in the room; the sixteenth has
    // left and gets no more updates about it.
    ASSERT_TRUE(Run([&] { return others[1]->room.isOpen && others[1]->room.isVisible; }));
    ASSERT_TRUE(Run([&] { return !watcher.rooms["Penuh sekali"].removedFromList; }));
    EXPECT_EQ(watcher.rooms["Penuh sekali"].playerCount, 15);
}

TEST_F(OnlinePlayTest, AForgedChatLineShowsAsTextUnderTheSendersNameAndListedWordsBecomeStars) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Obrolan");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    auto* chat = FindObjectOfType<ChatManager>();
    ASSERT_NE(chat, nullptr);
    auto& other = Other("Sari");
    other.client->JoinRoom("Obrolan", "");
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // A raw client closes its name's colour and opens a fake line of another player's.
    const std::string forged = "</color>\n<color=#00FF00>Budi Santoso :</color> BadWord <3";
    // Sent through the client directly, so none of the game's own checks on the sending side have
    // touched the text or the claimed name.
    other.client->Rpc(2, "sendChatMaster", RpcTarget::MasterClient, 0, {false, forged, std::string("Budi Santoso")});
    // Finds the relayed line in the record of the player who sent the original, since the master's
    // relay comes back to the sender too.
    auto relayed = [&]() -> const Call* {
        for (auto& c : other.calls)
            if (c.name == "SendMsg") return &c;
        return nullptr;
    };
    ASSERT_TRUE(Run([&] { return relayed() != nullptr; }));
    // What the master sends on is already filtered and escaped, for games that show it as it is.
    std::string sent = std::get<std::string>(relayed()->args[1]);
    // Only the closing tag and the listed word are searched for here; the full text is compared on
    // the receiving side below.
    EXPECT_EQ(sent.find("</color>"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("BadWord"), std::string::npos) << sent;
    // The master replaces the claimed \"Budi Santoso\" with the name of the client the call came
    // from.
    EXPECT_EQ(std::get<std::string>(relayed()->args[2]), "Sari");

    // The heart is written as \"<3\", which contains the very character that gets escaped, so it
    // must be recognised first or no sprite would appear.
    std::string heart = " <size=150%><sprite=3><size=100%>";
    // What each '<' from a player turns into, so that no tag can open; the '>' characters stay as
    // they are.
    std::string lt = "\xe2\x80\xb9";
    // The forged line break survives, but the text after it begins with an escaped tag and stays
    // inside Sari's message colour. The only working tags are those the game adds itself.
    EXPECT_EQ(chat->TextPlayer->text(), "<color=#00FF00>Sari : </color><color=#ffffffff>" + lt + "/color>\n" + lt +
                                            "color=#00FF00>Budi Santoso :" + lt + "/color> ******* " + heart + "</color>\n");

    // A hostile master: every receiver escapes and filters again, names included.
    MessageInfo fromMaster;
    // Filled in by hand so that SendMsg can be called without the network. The master flag is
    // needed, because lines from anyone else are dropped before they are shown.
    fromMaster.sender.nickName = "Sari";
    fromMaster.sender.isMasterClient = true;
    // Unlike the relayed line, this one has markup in the name argument too, and no master has
    // cleaned it beforehand.
    chat->SendMsg(false, "<b>BadWord</b>", "<color=#FF0000>Admin", fromMaster);
    // The displayed name comes from the argument, not from the sender's nickname, which is why it
    // needs the same escaping as the message.
    EXPECT_EQ(chat->TextPlayer->text(), "<color=#00FF00>" + lt + "color=#FF0000>Admin : </color><color=#ffffffff>" + lt +
                                            "b>*******" + lt + "/b></color>\n");
    // The arrival announcement escapes the name as well.
    chat->SendMsgConnectionAll("<size=300>Budi", fromMaster);
    EXPECT_EQ(chat->TextPlayer->text(), "<color=#00FF00>New Driver:</color><color=#ffffffff>" + lt + "size=300>Budi</color>\n");
}

TEST_F(OnlinePlayTest, ChatMessagesAreCutToTheirBoundAndEmptyOnesStayUnsent) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    manager->RoomNameInput->SetText("Panjang");
    manager->ButtonCreateRoom();
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    auto* chat = FindObjectOfType<ChatManager>();
    ASSERT_NE(chat, nullptr);
    auto& other = Other("Sari");
    other.client->JoinRoom("Panjang", "");
    ASSERT_TRUE(Run([&] { return other.inRoom; }));
    // Longer than the bound and made of single-byte letters, so the string's size below is also
    // its number of characters.
    other.client->Rpc(2, "sendChatMaster", RpcTarget::MasterClient, 0, {false, std::string(400, 'a'), std::string("Sari")});
    auto shown = [&]() -> const Call* {
        for (auto& c : other.calls)
            if (c.name == "SendMsg") return &c;
        return nullptr;
    };
    ASSERT_TRUE(Run([&] { return shown() != nullptr; }));
    // Equality shows that the message is shortened to exactly the bound, neither dropped nor cut
    // further.
    EXPECT_EQ(std::get<std::string>(shown()->args[1]).size(), static_cast<std::size_t>(ChatManager::kMaxMessageCharacters));
    // Taken after the long message has come back, so any call that arrives from here on would be
    // due to the empty one.
    std::size_t before = other.calls.size();
    chat->TextSend->SetText("");
    // This goes through the button's handler, which reads the input field, while the earlier chat
    // test passes the empty text directly.
    chat->sendChatOfMasterViaBtn();
    // Gives a wrongly sent message time to reach the other client; comparing at once would pass in
    // either case.
    Run([] { return false; }, 100);
    EXPECT_EQ(other.calls.size(), before);
}

}  // namespace
}  // namespace kv::test
