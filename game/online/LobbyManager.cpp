/*
 * Keeps the known rooms by name and redraws their rows whenever the server reports a change. Each
 * report is merged into cachedRoomList, from which the rows are then rebuilt; roomListEntries
 * remembers the rows so that they can be destroyed. Entering or leaving the lobby and losing the
 * connection empty both maps, so the list starts afresh with the next lobby. The shared password
 * dialog is handed to the rows here, and the outcome of a join comes back to this class.
 */
#include "game/online/LobbyManager.h"

#include "game/online/RoomListEntry.h"

namespace kv {

void LobbyManager::Awake() {
    Network::automaticallySyncScene = true;
    cachedRoomList.clear();
    roomListEntries.clear();
}

void LobbyManager::OnBackButtonClicked() {
    if (Network::InLobby()) Network::LeaveLobby();
}

void LobbyManager::OnRoomListButtonClicked() {
    if (!Network::InLobby()) Network::JoinLobby();
}

void LobbyManager::TombolJoinLobby() {
    if (!Network::IsConnected()) Network::ConnectUsingSettings();  // the lobby follows the connection
    if (ReconnectPanel) ReconnectPanel->SetActive(false);
    if (!Network::InLobby()) Network::JoinLobby();
}

void LobbyManager::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    // The old rows go first: UpdateRoomListView makes a new row for each cached room and
    // overwrites the map entry, so a row left there would stay on screen with nothing to destroy
    // it.
    ClearRoomListView();
    UpdateCachedRoomList(rooms);
    UpdateRoomListView();
}

void LobbyManager::UpdateCachedRoomList(const std::vector<RoomInfo>& rooms) {
    // A room reported with nobody in it keeps its old entry: the cache only empties when the
    // lobby is joined or left, or the connection drops.
    for (const auto& room : rooms)
        if (room.playerCount != 0) cachedRoomList[room.name] = room;
}

void LobbyManager::ClearRoomListView() {
    for (auto& [name, row] : roomListEntries)
        if (row) Object::Destroy(row.get());
    roomListEntries.clear();
}

void LobbyManager::UpdateRoomListView() {
    if (!RoomListPrefab || !RoomList) return;
    for (const auto& [name, info] : cachedRoomList) {
        GameObject* row = Instantiate(*RoomListPrefab, RoomList->transform());
        row->transform()->SetLocalScale(Vector3::one);
        auto* entry = row->GetComponent<RoomListEntry>();
        if (!entry) continue;
        // The row only tests whether this text has at least two characters, so the nine-letter
        // word stands for a lock and the real password never reaches the list.
        entry->Initialize(info.name, info.isProtected ? "protected" : "", info.playerCount, info.maxPlayers);
        entry->PasswordPanel = PasswordPanel;
        entry->PasswordInput = PasswordInput;
        entry->PasswordWrong = PasswordWrong;
        entry->ButtonValidation = ButtonValidation;
        roomListEntries[name] = row;
    }
}

void LobbyManager::OnJoinedLobby() {
    cachedRoomList.clear();
    ClearRoomListView();
}

void LobbyManager::OnLeftLobby() {
    cachedRoomList.clear();
    ClearRoomListView();
}

void LobbyManager::OnJoinedRoom() {
    if (PasswordPanel) PasswordPanel->SetActive(false);
}

void LobbyManager::OnJoinRoomFailed(RoomError error, const std::string&) {
    // Only a wrong password raises the notice; any other error leaves the dialog as it was.
    if (error == RoomError::WrongPassword && PasswordWrong) PasswordWrong->SetActive(true);
}

void LobbyManager::OnDisconnected(DisconnectCause) {
    Log::Info("Player disconnected");
    if (ReconnectPanel) ReconnectPanel->SetActive(true);
    cachedRoomList.clear();
    ClearRoomListView();
}

void LobbyManager::Inspect(Inspector& inspector) {
    inspector.BeginList("cachedRoomList");
    for (const auto& [name, info] : cachedRoomList) inspector.Field("", name);
    inspector.EndList();
    inspector.Field("rows", static_cast<int>(roomListEntries.size()));
    inspector.Bind("OnBackButtonClicked", this, &LobbyManager::OnBackButtonClicked);
    inspector.Bind("OnRoomListButtonClicked", this, &LobbyManager::OnRoomListButtonClicked);
    inspector.Bind("TombolJoinLobby", this, &LobbyManager::TombolJoinLobby);
}

}  // namespace kv
