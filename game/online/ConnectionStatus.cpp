/*
 * Update reads the network's client state every frame, turns it into a fixed phrase through Words
 * and writes it to the label, if there is one.
 */
#include "game/online/ConnectionStatus.h"

namespace kv {

const char* ConnectionStatus::Words(ClientState state) {
    switch (state) {
        case ClientState::ConnectingToMasterServer: return "Connecting...";
        case ClientState::ConnectedToMasterServer: return "Connected";
        case ClientState::JoiningLobby: return "Opening the lobby...";
        case ClientState::JoinedLobby: return "In the lobby";
        case ClientState::Joining: return "Joining a room...";
        case ClientState::Joined: return "In a room";
        case ClientState::Leaving: return "Leaving the room...";
        case ClientState::Disconnecting: return "Disconnecting...";
        // Both states leave the switch for the shared return below, which also answers for a value
        // outside the list. Without a default label, compilers that warn about unhandled
        // enumerators can point out a newly added state.
        case ClientState::PeerCreated:
        case ClientState::Disconnected: break;
    }
    return "Not connected";
}

void ConnectionStatus::Update() {
    if (ConnectionStatusText) ConnectionStatusText->SetText(Words(Network::NetworkClientState()));
}

void ConnectionStatus::Inspect(Inspector& inspector) {
    inspector.Field("ConnectionStatusText", ConnectionStatusText ? ConnectionStatusText->text() : std::string());
}

}  // namespace kv
