#pragma once
// The free-look view: the rig stays put; dragging turns it, a pinch or the wheel zooms its lens.
#include "game/cameras/CameraDragMode.h"

namespace kv {

class CameraFree final : public CameraDragMode {
public:
    float m_fov = 55.0f;                       ///< field of view wanted, degrees
    static constexpr float kPitchLimit = 80.0f; ///< degrees either way
    static constexpr float kFovMin = 10.0f;     ///< degrees
    static constexpr float kFovMax = 70.0f;     ///< degrees
    static constexpr float kWheelStep = 5.0f;   ///< degrees of lens per wheel step

    void Enable(Transform& self, Transform* target) override;
    void Update(Transform& self, Transform* target) override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("m_fov", &CameraFree::m_fov));
};

}  // namespace kv
