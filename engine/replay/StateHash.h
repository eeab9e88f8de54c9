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

/// What a hash reads of every object: everything its components list (the end's hash and the
/// console's), or only what moves and what is switched on (poses, activity, rigid bodies' velocities,
/// lights), cheap enough to take every second of a recorded session.
enum class HashDepth { Full, Quick };

/// The whole hash and one part per root object ("NAME" or "NAME#2" for the second of a name),
/// then "clock", "random" and "prefs".
HashMark HashState(Engine& engine, const NeutralTexts& neutral = {}, HashDepth depth = HashDepth::Full);

/// The hash as the console and the replay print it: 16 hex digits.
std::string HashText(uint64_t hash);

}  // namespace kv
