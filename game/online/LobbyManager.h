#pragma once
// The lobby: the cached room list and its rows, joining and leaving the lobby, the shared
// password dialog's wrong-password notice, and the reconnect panel after a disconnection.
#include "game/online/TextInput.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <map>
#include <string>

namespace kv {

class LobbyManager : public Component, public NetworkCallbacks {
public:
    Ref<GameObject> ReconnectPanel;
    Ref<GameObject> RoomList;          ///< container of the rows
    TemplatePtr RoomListPrefab;        ///< row template carrying a RoomListEntry
    Ref<GameObject> PasswordPanel;
    Ref<TextInput> PasswordInput;
    Ref<Button> ButtonValidation;
    Ref<GameObject> PasswordWrong;
    std::map<std::string, RoomInfo> cachedRoomList;
    std::map<std::string, Ref<GameObject>> roomListEntries;

    void Awake() override;

    void OnBackButtonClicked();
    void OnRoomListButtonClicked();
    void TombolJoinLobby();

    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void OnJoinedLobby() override;
    void OnLeftLobby() override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(RoomError error, const std::string& message) override;
    void OnDisconnected(DisconnectCause cause) override;

    void Inspect(Inspector& inspector) override;

private:
    void ClearRoomListView();
    void UpdateCachedRoomList(const std::vector<RoomInfo>& rooms);
    void UpdateRoomListView();
};

}  // namespace kv
