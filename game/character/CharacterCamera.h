#pragma once
// The on-foot camera: orbits the walking character at `distance`, turned by the camera stick
// ("Camera X", "Camera Y") with a little inertia, its pitch kept within -5..45 degrees, and
// pulled in front of anything on `lineOfSightMask` that stands between the character and it.
// It sits on the main camera, which the driving rig carries while riding: enabled, it takes the
// camera over; disabled, it hands the camera back to the rig at the pose it took it from.
#include "platform/physics.h"

namespace kv {

class CharacterCamera : public Component {
public:
    static constexpr float kMinPitch = -5.0f;  ///< degrees
    static constexpr float kMaxPitch = 45.0f;  ///< degrees

    Ref<Transform> target;          ///< the character
    float distance = 5.0f;          ///< m behind the look point
    float rotationXAxis = 0.0f;     ///< pitch, degrees
    float rotationYAxis = 0.0f;     ///< yaw, degrees
    float velocityX = 0.0f;         ///< yaw speed, degrees per frame
    float velocityY = 0.0f;         ///< pitch speed, degrees per frame
    int lineOfSightMask = 0;        ///< layers that block the view
    float smoothRotate = 0.1f;      ///< s: smoothing time of the look point's offset
    Vector3 targetOffset;           ///< offset of the look point, m
    float xSmooth2 = 0.0f;          ///< extra sideways offset, m (kept within 0.4)
    float ySmooth2 = 0.0f;          ///< extra downward offset, m (kept within 0.2)
    Vector3 posVelocity;            ///< smoothing state, m/s
    Vector3 targetPos;              ///< smoothed offset of the look point, m

    /// Stops the inertia and takes pitch and yaw from the camera's current angles.
    void ResetValues();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    Ref<Rigidbody> targetBody_;  // the target's own body, which the view looks through
    Vector3 handedPosition_;     // local pose under the rig when taken over
    Quaternion handedRotation_;

    static constexpr auto inspected = InspectList(
        InspectField("target", &CharacterCamera::target),
        InspectField("distance", &CharacterCamera::distance),
        InspectField("rotationXAxis", &CharacterCamera::rotationXAxis),
        InspectField("rotationYAxis", &CharacterCamera::rotationYAxis),
        InspectField("velocityX", &CharacterCamera::velocityX),
        InspectField("velocityY", &CharacterCamera::velocityY),
        InspectField("lineOfSightMask", &CharacterCamera::lineOfSightMask),
        InspectField("targetOffset", &CharacterCamera::targetOffset),
        InspectField("targetPos", &CharacterCamera::targetPos),
        InspectField("smoothRotate", &CharacterCamera::smoothRotate),
        InspectField("xSmooth2", &CharacterCamera::xSmooth2),
        InspectField("ySmooth2", &CharacterCamera::ySmooth2),
        InspectField("posVelocity", &CharacterCamera::posVelocity));
};

}  // namespace kv
