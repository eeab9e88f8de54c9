// The driving screen keeps its controls apart: nothing the player sees or taps lies over another
// control, and everything stays on the screen, at the window sizes players use.
#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/horns/BasuriControl.h"
#include "game/online/ChatManager.h"
#include "game/online/KickNotice.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RoomListEntry.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/Transmission.h"
#include "tests/support/OnlinePlayFixture.h"
#include "tests/support/ScreenLayout.h"

namespace kv::test {
namespace {

class DrivingScreenLayout : public OnlinePlayFixture {
protected:
    // The resolution is shared by the whole process and one test below changes it. Restoring it in
    // the destructor works even when a fatal assertion ends that test early.
    ~DrivingScreenLayout() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    /// Every horn set unlocked, so that the horn panel shows with all its rows.
    void UnlockHorns() {
        for (const char* set : {"Sirene", "TeloletV3", "TeloletV4", "TeloletViral1", "TeloletViral2", "TeloletViral3"})
            Prefs().SetInt(BasuriControl::UnlockKey(set, 0), PrefKeys::kUnlocked);
    }
    /// The offline driving screen with everything it can show at once: the horn panel, the
    /// handbrake warning and the interface billboard.
    void OpenOffline(const char* scheme) {
        // The unlocks and the control scheme are written before the scene opens, so the screen
        // starts up with them already stored.
        UnlockHorns();
        Prefs().SetString(PrefKeys::Controller, scheme);
        OpenPlay("Offline");
        engine->RunFor(3.0);
        // A fatal assertion here returns from this helper only; the calling test carries on with
        // its next line.
        ASSERT_TRUE(Active("CanvasOffline/PanelKontrol"));
        // Switched on by hand, so the layout check does not depend on the state of the handbrake.
        Get<Transmission>("CanvasOffline/PanelKontrol")->warningBrake->SetActive(true);
    }
};

TEST_F(DrivingScreenLayout, NoControlOfTheOfflineDrivingScreenLiesOverAnother) {
    OpenOffline("Steer");
    // Faults returns its findings as text, and an empty string means none. Comparing with ""
    // rather than testing a flag puts the findings into the failure message.
    EXPECT_EQ(Faults("chase view"), "");
    // Index 0 is the cab view. The short run gives the switch time to happen, and the CameraLooks
    // check proves it did before the layout is judged.
    FindObjectOfType<CameraController>()->SetModeIndex(0);
    engine->RunFor(0.2);
    ASSERT_TRUE(Active("CanvasOffline/CameraLooks"));
    EXPECT_EQ(Faults("cab view"), "");
}

TEST_F(DrivingScreenLayout, TheHornPanelIsOnlyAsTallAsTheSetsTheTruckHas) {
    struct Case {
        std::vector<const char*> sets;
        float height;  ///< canvas units
    };
    // The heights fit 70 units a row plus 10 for the panel: one set gives 80, two give 150. With
    // no sets the panel has height 0, not a bare 10.
    const Case cases[] = {{{}, 0.0f}, {{"TeloletV3"}, 80.0f}, {{"Sirene", "TeloletViral2"}, 150.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets.size());
        // Clears the sets unlocked by the case before; otherwise the last case would still own
        // TeloletV3 and show three rows instead of two. The scene is then opened again for the new
        // set of unlocks.
        Prefs().DeleteAll();
        for (const char* set : c.sets) Prefs().SetInt(BasuriControl::UnlockKey(set, 0), PrefKeys::kUnlocked);
        OpenPlay("Offline");
        engine->RunFor(1.0);
        GameObject* panel = At("CanvasOffline/PanelKontrol/PanelBasuri");
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->sizeDelta().y, c.height);
        // The height above is in canvas units, but containment is compared in screen space, where
        // panel and row share one coordinate system whatever their parents.
        const Rect backing = panel->GetComponent<RectTransform>()->ScreenRect();
        for (const char* set : c.sets) {
            const Rect row = At(std::string("CanvasOffline/PanelKontrol/PanelBasuri/") + set)->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_TRUE(Contains(backing, row)) << set;
        }
        EXPECT_EQ(Faults("horn panel"), "");
    }
}

TEST_F(DrivingScreenLayout, NoControlOfTheArrowSchemeLiesOverAnother) {
    OpenOffline("Arrow");
    // Proves that the stored scheme took effect. Without it the layout check could pass on a
    // screen that shows no arrows.
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol/Arrows"));
    EXPECT_EQ(Faults("arrows"), "");
}

TEST_F(DrivingScreenLayout, NoControlOfTheWalkingScreenLiesOverAnother) {
    OpenOffline("Steer");
    Get<ButtonManager>("Managers/ButtonManager")->TombolWalk();
    engine->RunFor(1.0);
    ASSERT_TRUE(Active("CanvasOffline/PanelWalk"));
    // Walking must replace the driving panel, not merely add its own, or the check below would
    // judge both sets of controls together.
    ASSERT_FALSE(Active("CanvasOffline/PanelKontrol"));
    // The driving rig stands still on foot: its buttons and label go, and so does Hide.
    for (const char* control : {"NextCameraMode", "CameraSopir", "CameraOrbit", "NoCam", "ButtonHideControl"})
        EXPECT_FALSE(Active(std::string("CanvasOffline/") + control)) << control;
    EXPECT_EQ(Faults("on foot"), "");
    Get<ButtonManager>("Managers/ButtonManager")->TombolRide();
    engine->RunFor(1.5);
    ASSERT_TRUE(Active("CanvasOffline/PanelKontrol")) << "back in the cab";
    for (const char* control : {"NextCameraMode", "CameraSopir", "CameraOrbit", "NoCam", "ButtonHideControl"})
        EXPECT_TRUE(Active(std::string("CanvasOffline/") + control)) << control;
}

TEST_F(DrivingScreenLayout, TheChaseViewShowsTheWholeTruckAboveTheGauges) {
    OpenOffline("Steer");
    GameObject* truck = GameObject::FindWithTag("Player");
    ASSERT_NE(truck, nullptr);
    for (LayoutSize size : kLayoutSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The new size needs some frames before the canvas and the camera have followed it, so
        // nothing is measured until after the short run.
        Screen::SetResolution(size.width, size.height);
        engine->RunFor(0.1);
        const Rect seen = ObjectOnScreen(truck);
        const Rect gauges = At("CanvasOffline/PanelKontrol/Speedometer")->GetComponent<RectTransform>()->ScreenRect();
        // An empty rectangle would mean the truck is not in the picture, and the comparisons below
        // would say nothing about it.
        ASSERT_GT(seen.width, 0.0f);
        // Screen y grows upwards, so yMin is the truck's lowest visible edge and yMax the top of
        // the gauges. If the gauges end at 200, a truck seen from 200 upwards passes and one from
        // 190 fails.
        EXPECT_GE(seen.yMin(), gauges.yMax()) << "the housing hides the truck's back from " << seen.yMin() << " up to "
                                              << gauges.yMax();
        EXPECT_LE(seen.yMax(), static_cast<float>(Screen::height()));
    }
}

TEST_F(DrivingScreenLayout, NoControlOfTheOnlineDrivingScreenLiesOverAnotherWithTheRoomPanelFoldedOrOpen) {
    ASSERT_NE(OpenRoom("Konvoi"), nullptr);
    // Joining a room takes a while, so the test waits for both panels instead of running a fixed
    // time.
    ASSERT_TRUE(Run([this] { return Active("CanvasOnline/PanelKontrol") && Active("CanvasOnline/RoomPanel"); }));
    engine->RunFor(1.0);
    EXPECT_FALSE(Active("CanvasOnline/RoomPanel/Body")) << "the room panel starts folded";
    ASSERT_TRUE(Active("CanvasOnline/RoomPanel/RoomPanelTab"));
    EXPECT_EQ(Faults("online, room panel folded"), "");
    ASSERT_TRUE(Tap("CanvasOnline/RoomPanel/RoomPanelTab"));
    engine->Tick();
    ASSERT_TRUE(Active("CanvasOnline/RoomPanel/Body/chatPanel"));
    EXPECT_EQ(Faults("online, room panel open"), "");
    ASSERT_TRUE(Tap("CanvasOnline/RoomPanel/RoomPanelTab"));
    engine->Tick();
    EXPECT_FALSE(Active("CanvasOnline/RoomPanel/Body"));
    // A chat line begun (Return focuses the input) unfolds it: nobody types into a hidden field.
    auto* chat = FindObjectOfType<ChatManager>();
    ASSERT_NE(chat, nullptr);
    // Sets the chat's own flag in place of a key press; the panel has to notice it on the next
    // frame.
    chat->isSelect = true;
    engine->Tick();
    EXPECT_TRUE(Active("CanvasOnline/RoomPanel/Body"));
}

TEST_F(DrivingScreenLayout, ThePlayersListStaysUnderItsTabsAndOffersNoKickOnTheOwnRow) {
    OnlineManager* manager = OpenRoom("Konvoi");
    ASSERT_NE(manager, nullptr);
    // A full room: fifteen more players.
    std::vector<RecordingPlayer*> guests;
    // Fifteen guests and the local player make the 16 rows awaited below. The joins are only sent
    // here, and the wait for the rows covers their arrival. The pointers need the objects from
    // Other() to stay where they are while more are added.
    for (int i = 0; i < 15; ++i) {
        guests.push_back(&Other("Tamu" + std::to_string(i)));
        guests.back()->client->JoinRoom("Konvoi", "");
    }
    ASSERT_TRUE(Tap("CanvasOnline/RoomPanel/RoomPanelTab"));
    engine->Tick();
    ASSERT_TRUE(Tap("CanvasOnline/RoomPanel/Body/TombolListPlayer"));
    ASSERT_TRUE(Run([] { return FindObjectsOfType<PlayerListEntry>().size() == 16; }))
        << FindObjectsOfType<PlayerListEntry>().size() << " rows; " << guests.back()->failures << " failures, "
        << RoomErrorName(guests.back()->lastError);
    engine->RunFor(0.2);
    ASSERT_TRUE(Active("CanvasOnline/RoomPanel/Body/listPlayerPanel"));
    const Rect list = At("CanvasOnline/RoomPanel/Body/listPlayerPanel")->GetComponent<RectTransform>()->ScreenRect();
    const Rect tabs = At("CanvasOnline/RoomPanel/Body/TombolChat")->GetComponent<RectTransform>()->ScreenRect();
    int ownRows = 0;
    for (PlayerListEntry* row : FindObjectsOfType<PlayerListEntry>()) {
        SCOPED_TRACE(row->playerName);
        const Rect r = row->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_TRUE(Contains(list, r)) << "a row outside its tab";
        // The tabs are above the list and y grows upwards, so each row's top edge must stay below
        // the bottom edge of the tabs.
        EXPECT_LT(r.yMax(), tabs.yMin()) << "a row over the tabs";
        const bool own = row->playerName == "Budi";
        ownRows += own ? 1 : 0;
        ASSERT_NE(row->KickButton, nullptr);
        // The kick button must show on the guests' rows and be hidden on the player's own.
        EXPECT_EQ(row->KickButton->gameObject()->activeSelf(), !own);
    }
    // Exactly one row may be the player's own. Without this count, a list that lacked Budi would
    // pass, since the hidden button would never have been tested.
    EXPECT_EQ(ownRows, 1);
    EXPECT_EQ(Faults("online, players list"), "");
}

TEST_F(DrivingScreenLayout, TheLobbyKeepsItsTitleAndReadOutsClearOfTheTopRowInPlayersWords) {
    OpenLobby();
    auto& sari = Other("Sari");
    sari.client->CreateRoom("Sari's convoy", {});
    // Two things must arrive: the server's answer to Sari and the room's row in our own lobby
    // list. The count of 1 read below depends on the room being listed.
    ASSERT_TRUE(Run([&] { return sari.inRoom && !FindObjectsOfType<RoomListEntry>().empty(); }));
    engine->RunFor(3.5);  // the room count reads every 3 s
    ASSERT_TRUE(Active("CanvasOnline/PanelLobby"));
    EXPECT_EQ(At("CanvasOnline/PanelLobby/ConnectionStatus")->GetComponent<Text>()->text(), "In the lobby");
    EXPECT_EQ(At("CanvasOnline/PanelLobby/JumlahRoom")->GetComponent<Text>()->text(), "1");
    EXPECT_EQ(Faults("lobby"), "");
}

TEST_F(DrivingScreenLayout, TheLobbyAfterARoomShowsNoDrivingControlsOrRoomLineUnderIt) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    auto& master = Other("Master");
    // The other player creates the room and stays in it, so it is still there to join on the
    // second pass and its master is there to do the kicking.
    master.client->CreateRoom("Konvoi Malam", {});
    ASSERT_TRUE(Run([&] { return master.inRoom; }));
    auto* chat = FindObjectOfType<ChatManager>();
    ASSERT_TRUE(chat && chat->TextPlayer);
    // The same object is checked on both passes. activeInHierarchy also takes the parents into
    // account, so the line counts as gone when a panel above it is switched off.
    GameObject* roomLine = chat->TextPlayer->gameObject();
    enum class Way { LeaveButton, Kicked };
    for (Way way : {Way::LeaveButton, Way::Kicked}) {
        SCOPED_TRACE(way == Way::LeaveButton ? "the Leave button" : "kicked by the master");
        ASSERT_TRUE(Network::JoinRoom("Konvoi Malam"));
        // The master must know this player's new number before it can kick it: its view of the
        // room may still hold the number from before the last leave.
        ASSERT_TRUE(Run([&] {
            // Waits in order for the room, for our own truck, and then for our number to turn up
            // in the master's copy of the player list.
            if (!Network::InRoom() || manager->Player == nullptr) return false;
            const int me = Network::LocalPlayer().actorNumber;
            return std::any_of(master.room.players.begin(), master.room.players.end(),
                               [&](const Player& p) { return p.actorNumber == me; });
        }));
        ASSERT_TRUE(Active("CanvasOnline/PanelKontrol"));
        ASSERT_TRUE(roomLine->activeInHierarchy());

        // Both ways out must end in the same lobby, so the checks after this branch are shared.
        if (way == Way::LeaveButton)
            manager->ButtonLeaveRoom();
        else
            master.client->Kick(Network::LocalPlayer().actorNumber);
        ASSERT_TRUE(Run([] { return Network::InLobby(); }));
        engine->RunFor(0.5);
        ASSERT_TRUE(Active("CanvasOnline/PanelLobby"));
        EXPECT_FALSE(Active("CanvasOnline/PanelKontrol")) << "the driving controls go with the room";
        EXPECT_FALSE(roomLine->activeInHierarchy()) << "the room's last line stays in the room";
        // Only a kick raises the notice. It is closed before the layout check, which is meant for
        // the bare lobby and not for a panel lying over it.
        if (way == Way::Kicked) {
            ASSERT_TRUE(Active("CanvasOnline/KickNoticePanel"));
            Get<KickNotice>("Online/KickNotice")->TombolOk();
            engine->Tick();
        }
        EXPECT_EQ(Faults("lobby after a room"), "");
    }
}

TEST_F(DrivingScreenLayout, TheCreateRoomFieldsStartEmptyEachTimeTheDialogOpens) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(Tap("CanvasOnline/PanelLobby/ButtonCreateRoom"));
    // These values are there to be refused: the warning expected after Create shows that the
    // dialog is still holding text and a warning, which gives the reopening something to clear.
    manager->RoomNameInput->SetText("abc");
    manager->PasswordInput->SetText("123");
    ASSERT_TRUE(Tap("CanvasOnline/CreateRoomPanel/ButtonCreate"));
    engine->Tick();
    EXPECT_TRUE(manager->RoomNameWarning->activeSelf());
    ASSERT_TRUE(Tap("CanvasOnline/CreateRoomPanel/ButtonClose"));
    // Closing alone proves nothing; the fields and the warning are read after the second opening,
    // the moment when the player would see leftovers.
    ASSERT_TRUE(Tap("CanvasOnline/PanelLobby/ButtonCreateRoom"));
    engine->Tick();
    EXPECT_EQ(manager->RoomNameInput->text(), "");
    EXPECT_EQ(manager->PasswordInput->text(), "");
    EXPECT_FALSE(manager->RoomNameWarning->activeSelf());
}

TEST_F(DrivingScreenLayout, NoControlOfTheOnlineWalkingScreenLiesOverAnother) {
    ASSERT_NE(OpenRoom("Konvoi"), nullptr);
    int frames = 0;
    // The condition counts its own calls and turns true on the 151st. Run serves only as a wait
    // here, so its result is not used.
    Run([&frames] { return ++frames > 150; });  // the truck settles on its wheels
    Get<ButtonManager>("Managers/ButtonManager")->TombolWalk();
    engine->RunFor(1.0);
    ASSERT_TRUE(Active("CanvasOnline/PanelWalk"));
    EXPECT_EQ(Faults("online on foot"), "");
}

}  // namespace
}  // namespace kv::test
