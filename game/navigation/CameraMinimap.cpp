/*
 * Derives the minimap camera's pose from the truck's each frame; without a Player the camera stays
 * put.
 */
#include "game/navigation/CameraMinimap.h"

namespace kv {

void CameraMinimap::LateUpdate() {
    if (!Player) return;
    Transform* truck = Player->transform();
    // Only the truck's yaw is taken over, so slopes do not tilt the map.
    transform()->SetPositionAndRotation(truck->position() + Vector3::up * height - truck->forward() * kBehind,
                                        Quaternion::Euler(kPitch, truck->eulerAngles().y, 0.0f));
}

void CameraMinimap::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
