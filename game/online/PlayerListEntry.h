#pragma once
// One row of the room's player list: the player's name and a kick button, which only the
// master client's press makes count (the server refuses anyone else's).
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class PlayerListEntry : public Component {
public:
    Ref<Text> playerNameText;
    Ref<Button> KickButton;
    std::string playerName;

    void Initialize(const std::string& name);
    void Start() override;
    /// Kicks the first player of the room, in the room's order, with exactly this nickname.
    void Kick(const std::string& nickname);
    void Kick(const Player& player);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("playerName", &PlayerListEntry::playerName),
        InspectField("playerNameText", &PlayerListEntry::playerNameText),
        InspectField("KickButton", &PlayerListEntry::KickButton));
};

}  // namespace kv
