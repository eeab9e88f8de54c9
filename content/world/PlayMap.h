#pragma once
// Which map the play scene builds: the first map carried in the binary, or a description the
// game was started with (kestrovan --map FILE), checked by the same checker before any use.
#include "tools/world/MapDescription.h"

#include <optional>
#include <string>

namespace kv {

/// Reads and checks `path` for this engine's play scenes; false (with its problems logged) if it
/// has any, and then the first map stays in use.
bool UsePlayMapFile(const std::string& path);

/// Plays a description already read and checked (a benchmark's variant of a map).
void UsePlayMap(MapDescription map);

/// The description to build: the one given to UsePlayMapFile, else the first map (nullopt,
/// with error lines, if that has problems).
std::optional<MapDescription> LoadPlayMap();

}  // namespace kv
