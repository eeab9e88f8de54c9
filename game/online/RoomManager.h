#pragma once
// The room panel: switches between the lobby and the room, keeps the player list with a row per
// player, and goes back to the lobby after leaving or a failed join.
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <map>
#include <memory>

namespace kv {

class Censor;
class ChatManager;

class RoomManager : public Component, public NetworkCallbacks {
public:
    Ref<Censor> censor;
    Ref<GameObject> RoomPanel;
    Ref<GameObject> LobbyPanel;
    Ref<Text> TitleRoom;
    Ref<Text> ChatText;
    Ref<GameObject> InsideRoomPanel;     ///< container of the player rows
    Ref<Text> playerNumber;
    Ref<Text> playerName;
    TemplatePtr PlayerListEntryPrefab;
    /// Player number in the room → row; absent until the first join.
    std::unique_ptr<std::map<int, Ref<GameObject>>> playerListEntries;
    Ref<ChatManager> chatManager;
    Ref<GameObject> chatPanel;
    Ref<GameObject> listPlayerPanel;

    void Awake() override;

    void TombolChat();
    void TombolListPlayer();

    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const Player& player) override;
    void OnPlayerLeftRoom(const Player& player) override;
    void OnLeftRoom() override;
    void OnJoinRoomFailed(RoomError error, const std::string& message) override;

    void Inspect(Inspector& inspector) override;

private:
    void AddRow(const Player& player);
    void RefreshCount();
};

}  // namespace kv
