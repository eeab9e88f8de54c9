/*
 * Fills one player row and turns its button into a kick: the press looks up the row's name in the
 * current player list and closes that player's connection.
 */
#include "game/online/PlayerListEntry.h"

namespace kv {

void PlayerListEntry::Initialize(const std::string& name) {
    playerName = name;
    if (playerNameText) playerNameText->SetText(name);
}

void PlayerListEntry::Start() {
    if (!KickButton) return;
    Ref<PlayerListEntry> self = this;
    // The name is read at the press, so a later Initialize is respected.
    KickButton->onClick.AddListener([self] {
        if (!self) return;
        self->Kick(self->playerName);
        Log::Info("Kick{}", self->playerName);
    });
}

void PlayerListEntry::Kick(const std::string& nickname) {
    // An empty name must not match a player without a nickname.
    if (nickname.empty()) return;
    for (const Player& p : Network::PlayerList()) {
        if (p.nickName == nickname) {
            Kick(p);
            return;
        }
    }
}

void PlayerListEntry::Kick(const Player& player) { Network::CloseConnection(player); }

void PlayerListEntry::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Op("Kick", [this](std::span<const std::string>, std::string&) {
        Kick(playerName);
        return true;
    });
}

}  // namespace kv
