/*
 * Writes the player count to a text once at the start, then on a timer that runs only in the
 * lobby.
 */
#include "game/online/NumberPlayerOnline.h"

#include "platform/multiplayer.h"

#include <cstdio>

namespace kv {

void NumberPlayerOnline::Start() { Refresh(); }

void NumberPlayerOnline::Update() {
    if (!Network::InLobby()) return;
    time -= Time::deltaTime();
    if (time > 0.0f) return;
    time = 2.0f;
    Refresh();
}

void NumberPlayerOnline::Refresh() {
    // At least two digits: 7 shows as 07, 123 as it is.
    if (numberPlayer) numberPlayer->SetText(fmt::format("{:02}", Network::CountOfPlayers()));
}

void NumberPlayerOnline::Inspect(Inspector& inspector) {
    inspector.Field("numberPlayer", numberPlayer ? numberPlayer->text() : std::string());
}

}  // namespace kv
