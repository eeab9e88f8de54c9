// A player the room's master kicks is told by whom, and its lobby shows it; leaving on one's own
// shows nothing. The game against the embedded room server, the master a real client on loopback.
#include "game/online/KickNotice.h"
#include "game/online/OnlineManager.h"
#include "tests/support/OnlinePlayFixture.h"

namespace kv::test {
namespace {

class KickNoticeTest : public OnlinePlayFixture {};

TEST_F(KickNoticeTest, AKickedPlayersLobbyShowsWhoRemovedItFromWhichRoom) {
    OnlineManager* manager = OpenLobby();
    ASSERT_NE(manager, nullptr);
    auto* notice = FindObjectOfType<KickNotice>();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->NoticePanel);
    auto& master = Other("Master");
    master.client->CreateRoom("Konvoi Malam", {});
    ASSERT_TRUE(Run([&] { return master.inRoom; }));

    // Leaving on one's own: back in the lobby, no notice.
    ASSERT_TRUE(Network::JoinRoom("Konvoi Malam"));
    ASSERT_TRUE(Run([&] { return Network::InRoom() && master.room.players.size() == 2; }));
    manager->ButtonLeaveRoom();
    ASSERT_TRUE(Run([] { return Network::InLobby(); }));
    EXPECT_FALSE(notice->NoticePanel->activeSelf());

    ASSERT_TRUE(Network::JoinRoom("Konvoi Malam"));
    ASSERT_TRUE(Run([&] { return Network::InRoom() && master.room.players.size() == 2; }));
    EXPECT_FALSE(manager->lobbyPanel->activeSelf());
    master.client->Kick(Network::LocalPlayer().actorNumber);
    ASSERT_TRUE(Run([] { return Network::InLobby(); }));
    EXPECT_TRUE(manager->lobbyPanel->activeSelf()) << "the kicked player is back in the lobby";
    EXPECT_TRUE(notice->NoticePanel->activeInHierarchy()) << "and sees the notice over it";
    EXPECT_EQ(notice->NoticeText->text(), "You were removed from \"Konvoi Malam\" by Master");
    EXPECT_TRUE(Log::Capture().Contains("[Network] Master removed this player from room \"Konvoi Malam\""));

    // OK closes it; joining a room again would too.
    notice->TombolOk();
    EXPECT_FALSE(notice->NoticePanel->activeSelf());
}

}  // namespace
}  // namespace kv::test
