#pragma once
// Lobby read-out: the name of the client state, every frame.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class ConnectionStatus : public Component {
public:
    Ref<Text> ConnectionStatusText;

    void Update() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
