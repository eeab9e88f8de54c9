#pragma once
// One row of the lobby's room list: the room's name and player count, and its join button, or
// for a protected room the lock icon and the button that opens the shared password dialog.
#include "game/online/TextInput.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class RoomListEntry : public Component {
public:
    Ref<Text> RoomNameText;
    Ref<Text> RoomPlayersText;
    Ref<GameObject> JoinRoomButton;
    Ref<GameObject> JoinRoomPasswordButton;
    Ref<GameObject> LockIcon;
    /// "protected" when the room needs a password. The password itself stays on the server,
    /// which checks what the player types.
    std::string password;
    std::string roomName;
    Ref<GameObject> PasswordPanel;
    Ref<TextInput> PasswordInput;
    Ref<GameObject> PasswordWrong;
    Ref<Button> ButtonValidation;

    void Initialize(const std::string& name, const std::string& roomPassword, uint8_t currentPlayers, uint8_t maxPlayers);

    void TombolJointRoom();
    void TombolJointRoomPassword();
    void TombolValidasiJointRoomPassword();

    void Inspect(Inspector& inspector) override;

private:
    static void JoinWithPassword(const std::string& room, const Ref<TextInput>& input, const Ref<GameObject>& wrong);
    ListenerToken validation_;

    static constexpr auto inspected = InspectList(
        InspectField("roomName", &RoomListEntry::roomName),
        InspectField("RoomNameText", &RoomListEntry::RoomNameText),
        InspectField("JoinRoomButton", &RoomListEntry::JoinRoomButton),
        InspectField("JoinRoomPasswordButton", &RoomListEntry::JoinRoomPasswordButton),
        InspectField("LockIcon", &RoomListEntry::LockIcon),
        InspectField("password", &RoomListEntry::password),
        InspectField("PasswordPanel", &RoomListEntry::PasswordPanel),
        InspectField("PasswordInput", &RoomListEntry::PasswordInput),
        InspectField("PasswordWrong", &RoomListEntry::PasswordWrong),
        InspectField("ButtonValidation", &RoomListEntry::ButtonValidation));
};

}  // namespace kv
