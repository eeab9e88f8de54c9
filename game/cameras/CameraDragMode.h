#pragma once
// What the orbit, watching and free-look views share: two angles turned by dragging a finger
// (or the mouse), with a spin that dies away, a pinch or wheel zoom, and no reaction to touches
// that are on the interface.
#include "game/cameras/CameraMode.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {

class CameraController;

class CameraDragMode : public CameraMode {
public:
    Ref<CameraController> controller;  ///< the rig
    Ref<Camera> camera;                ///< the camera below the rig
    float distance = 10.0f;            ///< wanted distance from the aim point, metres
    float distanceMin = 3.0f;          ///< metres
    float distanceMax = 50.0f;         ///< metres
    float rotationYAxis = 0.0f;        ///< yaw, degrees
    float rotationXAxis = 0.0f;        ///< pitch, degrees
    float orbitDistance = 10.0f;       ///< present distance, easing toward `distance`, metres
    float velocityX = 0.0f;            ///< yaw spin, degrees per frame
    float velocityY = 0.0f;            ///< pitch spin, degrees per frame
    Ref<EventSystem> eventSystem;      ///< the interface's, when there is one
    bool uiBlocking = false;           ///< a pointer is on the interface this frame

    void SetViewConfig(const VehicleView& view) override;
    void Initialize(Transform& self) override;
    void Inspect(Inspector& inspector) override;

protected:
    /// Yaw and pitch from the rig's present orientation, pitch as -180..180.
    void TakeAngles(const Transform& self);
    /// Applies the spin to the angles and lets it die away.
    void Spin();
    /// uiBlocking from the mouse pointer and touches 0 to 2; false without an event system.
    void ReadBlocking();
    /// One free finger (or the held mouse) adds to the spin, scaled by `factor`.
    void Drag(float factor);
    /// Two free fingers: how much closer they came this frame, in pixels (negative apart); 0 otherwise.
    float PinchCloser() const;
    /// Mouse wheel steps this frame, when the pointer is not on the interface.
    float Wheel() const;

    static constexpr auto inspected = InspectList(
        InspectField("distance", &CameraDragMode::distance),
        InspectField("rotationYAxis", &CameraDragMode::rotationYAxis),
        InspectField("rotationXAxis", &CameraDragMode::rotationXAxis),
        InspectField("orbitDistance", &CameraDragMode::orbitDistance),
        InspectField("velocityX", &CameraDragMode::velocityX),
        InspectField("velocityY", &CameraDragMode::velocityY),
        InspectField("uiBlocking", &CameraDragMode::uiBlocking),
        InspectField("camera", &CameraDragMode::camera),
        InspectField("distanceMin", &CameraDragMode::distanceMin),
        InspectField("distanceMax", &CameraDragMode::distanceMax),
        InspectField("eventSystem", &CameraDragMode::eventSystem));
};

}  // namespace kv
