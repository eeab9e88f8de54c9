/*
 * Drives the room screen from network callbacks and keeps a map from actor number to player row.
 * Joining swaps the lobby panel for the room panel, fills the title and the own name, and adds a
 * row for each player already there. Later arrivals and departures then add or destroy a single
 * row. Leaving destroys the rows, drops the map and asks for the lobby again. AddRow relies on
 * that map, so it has no effect before OnJoinedRoom has made it or after OnLeftRoom has dropped
 * it.
 */
#include "game/online/RoomManager.h"

#include "game/online/ChatManager.h"
#include "game/online/Censor.h"
#include "game/online/PlayerListEntry.h"

namespace kv {

void RoomManager::Awake() {
    if (!censor) censor = GetComponent<Censor>();
}

// Mirror of TombolListPlayer: one shows what the other hides. Each panel is tested on its own, so
// a missing one does not keep the other from switching.
void RoomManager::TombolChat() {
    if (chatPanel) chatPanel->SetActive(true);
    if (listPlayerPanel) listPlayerPanel->SetActive(false);
}

void RoomManager::TombolListPlayer() {
    if (chatPanel) chatPanel->SetActive(false);
    if (listPlayerPanel) listPlayerPanel->SetActive(true);
}

void RoomManager::OnJoinedRoom() {
    if (LobbyPanel) LobbyPanel->SetActive(false);
    if (RoomPanel) RoomPanel->SetActive(true);
    Room* room = Network::CurrentRoom();
    if (!room) return;
    if (TitleRoom) TitleRoom->SetText(censor ? censor->CensorText(room->name) : room->name);
    RefreshCount();
    if (playerName) {
        const std::string& nick = Network::LocalPlayer().nickName;
        playerName->SetText(censor ? censor->CensorText(nick) : nick);
    }
    // Must come before the loop, as AddRow returns at once while there is no map.
    if (!playerListEntries) playerListEntries = std::make_unique<std::map<int, Ref<GameObject>>>();
    for (const Player& p : room->players) AddRow(p);
    if (chatManager) chatManager->SendMsgConnection();
}

void RoomManager::AddRow(const Player& player) {
    if (!playerListEntries || !PlayerListEntryPrefab || !InsideRoomPanel) return;
    GameObject* row = Instantiate(*PlayerListEntryPrefab, InsideRoomPanel->transform());
    row->transform()->SetLocalScale(Vector3::one);
    if (auto* entry = row->GetComponent<PlayerListEntry>()) {
        entry->Initialize(player.nickName);
        // The server sets "Guest" on players no account names; nobody else can.
        auto guest = player.customProperties.find("Guest");
        // The property must be present and hold true; a "Guest" entry with another value leaves
        // the row unmarked.
        if (guest != player.customProperties.end() && guest->second == NetValue{true}) entry->MarkGuest();
        // Nobody kicks themselves: the own row offers no Kick.
        if (entry->KickButton && player.actorNumber == Network::LocalPlayer().actorNumber)
            entry->KickButton->gameObject()->SetActive(false);
    }
    (*playerListEntries)[player.actorNumber] = row;
}

// Takes the number from the room, not from the map, so a row that could not be made does not lower
// it. Outside a room the label keeps its last text.
void RoomManager::RefreshCount() {
    if (Room* room = Network::CurrentRoom(); room && playerNumber) playerNumber->SetText(std::to_string(room->playerCount()));
}

void RoomManager::OnPlayerEnteredRoom(const Player& player) {
    AddRow(player);
    RefreshCount();
}

void RoomManager::OnPlayerLeftRoom(const Player& player) {
    if (playerListEntries) {
        auto it = playerListEntries->find(player.actorNumber);
        if (it != playerListEntries->end()) {
            // Destroyed before the erase, which ends the life of the reference. The entry goes
            // even when its row is already gone.
            if (it->second) Object::Destroy(it->second.get());
            playerListEntries->erase(it);
        }
    }
    RefreshCount();
}

void RoomManager::OnLeftRoom() {
    if (RoomPanel) RoomPanel->SetActive(false);
    if (LobbyPanel) LobbyPanel->SetActive(true);
    if (playerListEntries) {
        for (auto& [n, row] : *playerListEntries)
            if (row) Object::Destroy(row.get());
        playerListEntries.reset();
    }
    if (ChatText) ChatText->SetText("Leave");
    Network::JoinLobby();
}

// Switches no panels: in this class the lobby is hidden by OnJoinedRoom, which a failed join does
// not reach.
void RoomManager::OnJoinRoomFailed(RoomError, const std::string&) {
    Log::Info("gagal joint room");
    Network::JoinLobby();
}

void RoomManager::Inspect(Inspector& inspector) {
    // -1 means there is no map, 0 a map without rows.
    inspector.Field("rows", playerListEntries ? static_cast<int>(playerListEntries->size()) : -1);
    inspector.Field("playerNumber", playerNumber ? playerNumber->text() : std::string());
    inspector.Bind("TombolChat", this, &RoomManager::TombolChat);
    inspector.Bind("TombolListPlayer", this, &RoomManager::TombolListPlayer);
}

}  // namespace kv
