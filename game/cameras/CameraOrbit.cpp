/*
 * Each frame turns the player by the sideways mouse movement; without a player nothing happens.
 */
#include "game/cameras/CameraOrbit.h"

#include "platform/input.h"

namespace kv {

void CameraOrbit::Update() {
    if (!player) return;
    player->Rotate({0, Input::GetAxis("Mouse X") * rotationSpeed, 0});
}

void CameraOrbit::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
