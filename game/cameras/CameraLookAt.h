#pragma once
// The watching view: the rig stays where it is and turns to keep the truck in the picture. It
// never stands inside a body: from inside one it steps out behind the truck.
#include "game/cameras/CameraDragMode.h"

namespace kv {

class CameraLookAt final : public CameraDragMode {
public:
    void Update(Transform& self, Transform* target) override;
    /// Something solid within the camera's clearance of `at`.
    static bool InsideBody(const Vector3& at);
    /// A spot behind and above `target` with nothing between, clear of bodies.
    Vector3 ClearStand(const Transform& target) const;
};

}  // namespace kv
