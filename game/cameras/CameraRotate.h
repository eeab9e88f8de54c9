#pragma once
// The cab view's look buttons: while one is held the head turns up to 40 degrees that way, two
// degrees a frame; let go, it turns back by the same steps and stops facing ahead. It sits on
// the rig's camera, which the cab view carries at the driver's eye.
#include "platform/engine.h"

namespace kv {

class CameraRotate : public Component {
public:
    bool isRotating = false;                  ///< a turn is under way
    static constexpr float kStep = 2.0f;      ///< degrees per frame
    static constexpr int kSteps = 20;         ///< frames per press or release

    void KeKanan();  ///< look right pressed
    void NoKanan();  ///< look right released
    void KeKiri();   ///< look left pressed
    void NoKiri();   ///< look left released

    /// The head's yaw relative to ahead, -180..180 degrees.
    float HeadYaw() const;

    void Inspect(Inspector& inspector) override;

private:
    Sequence Turn(float step);
    Sequence TurnBack(float step);

    static constexpr auto inspected = InspectList(
        InspectField("isRotating", &CameraRotate::isRotating));
};

}  // namespace kv
