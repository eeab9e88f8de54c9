#include "game/online/RoomListEntry.h"

#include "platform/multiplayer.h"

namespace kv {

void RoomListEntry::Initialize(const std::string& name, const std::string& roomPassword, uint8_t currentPlayers,
                               uint8_t maxPlayers) {
    roomName = name;
    password = roomPassword;
    if (RoomNameText) RoomNameText->SetText(name);
    // 16 is the capacity ButtonCreateRoom gives a room; a full one offers no join button.
    if (currentPlayers == 16) {
        if (JoinRoomButton) JoinRoomButton->SetActive(false);
        if (JoinRoomPasswordButton) JoinRoomPasswordButton->SetActive(false);
        if (RoomPlayersText) RoomPlayersText->SetText("full");
        return;
    }
    // to_string widens the byte to an integer, so 3 of 16 reads 3 / 16 and not a raw character.
    if (RoomPlayersText) RoomPlayersText->SetText(std::to_string(currentPlayers) + " / " + std::to_string(maxPlayers));
    if (roomPassword.size() < 2) {
        if (JoinRoomButton) JoinRoomButton->SetActive(true);
        if (LockIcon) LockIcon->SetActive(false);
    } else {
        if (LockIcon) LockIcon->SetActive(true);
        if (JoinRoomPasswordButton) JoinRoomPasswordButton->SetActive(true);
    }
}

void RoomListEntry::TombolJointRoom() {
    if (Network::InLobby()) Network::LeaveLobby();
    Network::JoinRoom(roomName);
}

void RoomListEntry::TombolJointRoomPassword() {
    if (PasswordPanel) PasswordPanel->SetActive(true);
    if (PasswordWrong) PasswordWrong->SetActive(false);
    if (PasswordInput) PasswordInput->SetText("");
    // The dialog is shared and outlives the rows, which every list update makes anew (a refused
    // password brings one): it answers to the room this row named, not to the row.
    if (!ButtonValidation) return;
    ButtonValidation->onClick.RemoveAllListeners();
    ButtonValidation->onClick.AddListener([room = roomName, input = PasswordInput, wrong = PasswordWrong] {
        JoinWithPassword(room, input, wrong);
    });
}

void RoomListEntry::TombolValidasiJointRoomPassword() { JoinWithPassword(roomName, PasswordInput, PasswordWrong); }

void RoomListEntry::JoinWithPassword(const std::string& room, const Ref<TextInput>& input, const Ref<GameObject>& wrong) {
    // The server judges the password; a refusal comes back as a failed join, which shows the
    // wrong-password notice and leaves the dialog open (LobbyManager).
    std::string typed = input ? input->text() : std::string();
    if (typed.empty()) {
        if (wrong) wrong->SetActive(true);
        return;
    }
    if (Network::InLobby()) Network::LeaveLobby();
    Network::JoinRoom(room, typed);
}

void RoomListEntry::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("protected", password.size() >= 2);
    inspector.Field("RoomPlayersText", RoomPlayersText ? RoomPlayersText->text() : std::string());
    inspector.Bind("TombolJointRoom", this, &RoomListEntry::TombolJointRoom);
    inspector.Bind("TombolJointRoomPassword", this, &RoomListEntry::TombolJointRoomPassword);
    inspector.Bind("TombolValidasiJointRoomPassword", this, &RoomListEntry::TombolValidasiJointRoomPassword);
}

}  // namespace kv
