#pragma once
// The console's command groups. A new group is one function in a file of its own, declared here
// and called from AddConsoleCommands.
#include "app/console/CommandTable.h"

namespace kv {

void AddClockCommands(CommandTable& table);   // quit, frames, wait, scene, focus
void AddInputCommands(CommandTable& table);   // click, down, up, key, keydown, keyup, type, pad, touch
void AddObjectCommands(CommandTable& table);  // get, find, call, place, destroy
void AddPrefCommands(CommandTable& table);    // pref
void AddScreenCommands(CommandTable& table);  // screenshot, resize
void AddReportCommands(CommandTable& table);  // log, sounds
void AddDeviceCommands(CommandTable& table);  // gallery
void AddNetworkCommands(CommandTable& table); // network
void AddReplayCommands(CommandTable& table);  // state-hash

/// Every group above.
void AddConsoleCommands(CommandTable& table);

}  // namespace kv
