#pragma once
// The lobby's notice to a player the room's master client removed: which room, and who removed
// it. It shows over the lobby the player comes back to, until it is closed or a room is joined.
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class Censor;

class KickNotice : public Component, public NetworkCallbacks {
public:
    Ref<GameObject> NoticePanel;  ///< the notice's box, hidden until a kick
    Ref<Text> NoticeText;
    Ref<Censor> censor;           ///< the room name is shown filtered, as the room's title is

    void Awake() override;
    void TombolOk();

    void OnKickedFromRoom(const std::string& roomName, const std::string& byNickName) override;
    void OnJoinedRoom() override;

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
