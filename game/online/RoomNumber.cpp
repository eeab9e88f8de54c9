/*
 * Counts down while in the lobby and then writes its object's child count to the label; the timer
 * starts at 0, so the first lobby frame refreshes at once.
 */
#include "game/online/RoomNumber.h"

#include "platform/multiplayer.h"

namespace kv {

void RoomNumber::Update() {
    if (!Network::InLobby()) return;
    time -= Time::deltaTime();
    if (time > 0.0f) return;
    time = 3.0f;
    if (JumlahRoom) JumlahRoom->SetText(std::to_string(transform()->childCount()));
}

void RoomNumber::Inspect(Inspector& inspector) {
    inspector.Field("JumlahRoom", JumlahRoom ? JumlahRoom->text() : std::string());
}

}  // namespace kv
