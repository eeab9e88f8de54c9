#pragma once
// The watching view: the rig stays where it is and turns to keep the truck in the picture.
#include "game/cameras/CameraDragMode.h"

namespace kv {

class CameraLookAt final : public CameraDragMode {
public:
    void Update(Transform& self, Transform* target) override;
};

}  // namespace kv
