#pragma once
// Lobby read-out: the number of rows under its own object (the room list), every 3 s in the lobby.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class RoomNumber : public Component {
public:
    float time = 0.0f;  ///< seconds to the next refresh
    Ref<Text> JumlahRoom;

    void Update() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
