#pragma once
// The roadside view: the rig stands at the map's cinematic point nearest the truck and watches
// it, the lens wider the farther away it is.
#include "game/cameras/CameraMode.h"
#include "platform/rendering.h"

#include <vector>

namespace kv {

class CameraCinematic final : public CameraMode {
public:
    Ref<Transform> centerView;                 ///< the aim point; the truck when unset
    Ref<Camera> camera;                        ///< the camera below the rig
    std::vector<Ref<Transform>> cameraPositions; ///< every object tagged "Cinematic"
    Ref<Transform> closestPosition;            ///< the point in use

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& self) override;
    void Update(Transform& self, Transform* target) override;
    void Inspect(Inspector& inspector) override;

    /// The lens for a truck `distance` metres away: 40 degrees within 70 m, widening toward 55.
    static float FieldOfViewAt(float distance);

    static constexpr auto inspected = InspectList(
        InspectField("centerView", &CameraCinematic::centerView),
        InspectField("closestPosition", &CameraCinematic::closestPosition),
        InspectField("camera", &CameraCinematic::camera));
};

}  // namespace kv
