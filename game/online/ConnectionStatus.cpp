/*
 * Writes the network client's current state name into a text each frame by polling, so it needs no
 * connection callbacks; without a text it does nothing.
 */
#include "game/online/ConnectionStatus.h"

#include "platform/multiplayer.h"

namespace kv {

void ConnectionStatus::Update() {
    if (ConnectionStatusText) ConnectionStatusText->SetText(ClientStateName(Network::NetworkClientState()));
}

void ConnectionStatus::Inspect(Inspector& inspector) {
    inspector.Field("ConnectionStatusText", ConnectionStatusText ? ConnectionStatusText->text() : std::string());
}

}  // namespace kv
