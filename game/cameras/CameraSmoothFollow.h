#pragma once
// The chase view: behind the truck along its direction of travel (also when reversing), at a
// fixed height, looking a little above the view centre.
#include "game/cameras/CameraMode.h"
#include "platform/rendering.h"

namespace kv {

class CameraSmoothFollow final : public CameraMode {
public:
    Ref<Transform> centerView;     ///< the aim point; the truck when unset
    Ref<Camera> camera;            ///< the camera below the rig
    float distance = 10.0f;        ///< behind the aim point, metres
    float height = 5.0f;           ///< above the aim point, metres
    float viewHeightRatio = 0.5f;  ///< the look point's share of `height`
    float heightDamping = 2.0f;    ///< share of the height gap closed per frame, clamped to 0..1
    float rotationDamping = 3.0f;  ///< yaw catch-up, per second
    bool followVelocity = true;    ///< face the direction of travel rather than the truck's nose
    float velocityDamping = 5.0f;  ///< how fast the travel direction is smoothed, per second
    Vector3 lastTargetPosition;    ///< the aim point last frame, world metres
    Vector3 smoothedVelocity;      ///< metres per second, horizontal
    float targetYaw = 0.0f;        ///< degrees

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& self) override;
    void Enable(Transform& self, Transform* target) override;
    void Reset(Transform& self, Transform* target) override;
    void Update(Transform& self, Transform* target) override;
    void Inspect(Inspector& inspector) override;

private:
    void Place(Transform& self, const Vector3& p, float yaw) const;

    static constexpr auto inspected = InspectList(
        InspectField("centerView", &CameraSmoothFollow::centerView),
        InspectField("distance", &CameraSmoothFollow::distance),
        InspectField("height", &CameraSmoothFollow::height),
        InspectField("followVelocity", &CameraSmoothFollow::followVelocity),
        InspectField("smoothedVelocity", &CameraSmoothFollow::smoothedVelocity),
        InspectField("targetYaw", &CameraSmoothFollow::targetYaw),
        InspectField("camera", &CameraSmoothFollow::camera),
        InspectField("viewHeightRatio", &CameraSmoothFollow::viewHeightRatio),
        InspectField("heightDamping", &CameraSmoothFollow::heightDamping),
        InspectField("rotationDamping", &CameraSmoothFollow::rotationDamping),
        InspectField("velocityDamping", &CameraSmoothFollow::velocityDamping),
        InspectField("lastTargetPosition", &CameraSmoothFollow::lastTargetPosition));
};

}  // namespace kv
