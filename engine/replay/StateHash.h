#pragma once
// A hash of the world as a replay must find it again: every object of every loaded scene (its
// pose, activity and every component's fields: a rigid body's pose and velocity, the traffic,
// the lamps), the clock, the random numbers and the stored preferences.
#include "engine/replay/Recording.h"

namespace kv {

class Engine;

/// Texts that say where this run happens (the data folder, the embedded server's address), each
/// hashed as its placeholder: a replay runs elsewhere and must hash alike.
using NeutralTexts = std::vector<std::pair<std::string, std::string>>;

/// What a hash reads: every object of every scene with everything its components list (the end's
/// hash and the console's), or, cheap enough for every second of a recorded session, every rigid
/// body's pose and velocities, every light, and the listed fields of the components named with
/// HashEverySecond (the traffic, the lamps), from an index found again only when a component is
/// made or destroyed.
enum class HashDepth { Full, Quick };

/// Components of these types go whole into the every-second hash too (by TypeName()).
void HashEverySecond(std::vector<std::string> typeNames);

/// The whole hash and one part per root object ("NAME" or "NAME#2" for the second of a name),
/// then "clock", "random" and "prefs".
HashMark HashState(Engine& engine, const NeutralTexts& neutral = {}, HashDepth depth = HashDepth::Full);

/// The hash as the console and the replay print it: 16 hex digits.
std::string HashText(uint64_t hash);

}  // namespace kv
