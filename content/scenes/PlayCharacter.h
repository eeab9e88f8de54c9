#pragma once
// The play scene's side of the driver on foot: the on-foot camera on the main camera, the
// get-out button on each driving panel, and on each canvas the walking controls ("PanelWalk":
// get in, jump, the emote buttons), with their keys. The button forwarder gets the set of the
// half the game mode switches on.
#include "platform/engine.h"

namespace kv {

class ButtonManager;

/// After both canvases and their driving panels exist.
void BuildPlayCharacter(ButtonManager* buttons, GameObject* canvasOffline, GameObject* canvasOnline);

/// The layers the on-foot camera cannot see through: everything but the interface and the
/// ones rays ignore.
int CharacterLineOfSight();

}  // namespace kv
