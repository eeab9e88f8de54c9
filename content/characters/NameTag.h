#pragma once
// Names in the world: the tag over a player's truck or walking driver, and the text of a number
// plate. Each is a Text drawn by a WorldText; the game writes the names into the Texts.
#include "platform/rendering.h"
#include "platform/ui.h"

#include <string>

namespace kv {

/// Name tags are read up to this far (metres from the camera) and are gone by kNameTagGoneAt.
inline constexpr float kNameTagFadeFrom = 150.0f;
inline constexpr float kNameTagGoneAt = 160.0f;

/// A name tag as `name` under `parent` at `at`: turns to face each camera, `lineHeight` metres
/// tall, in a box `width` metres wide (a longer name draws smaller). Empty until a name is set.
Text* AddNameTag(std::string name, Transform* parent, Vector3 at, float lineHeight, float width);

/// The text of a number plate whose face is `plateSize` metres: a child "Text" of `plate`, lying
/// on the face toward the plate's +z (`front`) or -z, just off its surface `depth` metres thick.
Text* AddPlateText(Transform* plate, Vector2 plateSize, float depth, bool front);

}  // namespace kv
