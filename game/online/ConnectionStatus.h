#pragma once
// Lobby read-out: where the connection stands, in the player's words, every frame.
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

namespace kv {

class ConnectionStatus : public Component {
public:
    Ref<Text> ConnectionStatusText;

    /// "In the lobby", "Connecting..." ...: the client state as a player reads it.
    static const char* Words(ClientState state);

    void Update() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
