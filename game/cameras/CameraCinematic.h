#pragma once
// The roadside view: the rig stands at the nearest of the map's cinematic points that see the
// truck (within viewRange, nothing solid between) and watches it, the lens wider the farther away
// it is. While no point sees it, the chase view runs in its place; the mode stays the same.
#include "game/cameras/CameraMode.h"
#include "platform/rendering.h"

#include <vector>

namespace kv {

class CameraSmoothFollow;
class Rigidbody;

class CameraCinematic final : public CameraMode {
public:
    Ref<Transform> centerView;                 ///< the aim point; the truck when unset
    Ref<Camera> camera;                        ///< the camera below the rig
    std::vector<Ref<Transform>> cameraPositions; ///< every object tagged "Cinematic"
    Ref<Transform> closestPosition;            ///< the point in use; none while the chase view stands in
    float viewRange = 160.0f;                  ///< metres a point sees
    CameraSmoothFollow* fallback = nullptr;    ///< the chase view, run while no point sees the truck
    bool following = false;                    ///< the chase view stands in now

    /// The nearest point within viewRange of `aim` with a clear line to it (through `own`, the
    /// truck's body), or none.
    Transform* SeeingPoint(const Vector3& aim, const Rigidbody* own = nullptr) const;
    void Reset(Transform& self, Transform* target) override;

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& self) override;
    void Update(Transform& self, Transform* target) override;
    void Inspect(Inspector& inspector) override;

    /// The lens for a truck `distance` metres away: 40 degrees within 70 m, widening toward 55.
    static float FieldOfViewAt(float distance);

    static constexpr auto inspected = InspectList(
        InspectField("centerView", &CameraCinematic::centerView),
        InspectField("closestPosition", &CameraCinematic::closestPosition),
        InspectField("following", &CameraCinematic::following),
        InspectField("camera", &CameraCinematic::camera));
};

}  // namespace kv
