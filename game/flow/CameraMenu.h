#pragma once
// The menu camera: orbits the truck or the driver with one finger, zooms with a pinch, and
// eases towards what it frames. Touches come from a query of its own: the device's touches
// (Input::touches(), the mouse's left button among them) unless a test feeds its own.
#include "platform/engine.h"
#include "platform/ui.h"

#include <functional>
#include <vector>

namespace kv {

struct MenuTouch {
    int fingerId = 0;
    Vector2 position;       ///< screen pixels
    Vector2 deltaPosition;  ///< movement since the last frame, pixels
    float deltaTime = 0;    ///< seconds since the touch last changed
};

class CameraMenu : public Component {
public:
    Ref<Transform> target;  ///< what is framed
    Ref<Transform> SpawnPointCar, SpawnPointCharacter;
    float distance = 5.0f;  ///< wanted distance, metres
    float lerpDistance = 0.0f;  ///< current distance, metres
    float distanceMin = 3.0f;
    float distanceMax = 15.0f;
    float smoothTime = 2.0f;
    float rotationYAxis = 0.0f;  ///< degrees
    float rotationXAxis = 0.0f;  ///< degrees, kept within 0..50
    float velocityX = 0.0f;      ///< degrees per frame
    float velocityY = 0.0f;      ///< degrees per frame
    bool AutoRotate = false;
    float orbitingSpeed = 0.2f;
    bool uiBlocking = false;
    Ref<EventSystem> eventSystem;  ///< the interface event system, if any

    /// The touches present this frame: the device's by default.
    std::function<std::vector<MenuTouch>()> touches = DeviceTouches;
    static std::vector<MenuTouch> DeviceTouches();

    void Start() override;
    void LateUpdate() override;

    void TombolCameraCar();
    void TombolCameraCharacter();
    void ResetValues();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("target", &CameraMenu::target),
        InspectField("SpawnPointCar", &CameraMenu::SpawnPointCar),
        InspectField("SpawnPointCharacter", &CameraMenu::SpawnPointCharacter),
        InspectField("distance", &CameraMenu::distance),
        InspectField("lerpDistance", &CameraMenu::lerpDistance),
        InspectField("distanceMin", &CameraMenu::distanceMin),
        InspectField("distanceMax", &CameraMenu::distanceMax),
        InspectField("smoothTime", &CameraMenu::smoothTime),
        InspectField("rotationYAxis", &CameraMenu::rotationYAxis),
        InspectField("rotationXAxis", &CameraMenu::rotationXAxis),
        InspectField("velocityX", &CameraMenu::velocityX),
        InspectField("velocityY", &CameraMenu::velocityY),
        InspectField("AutoRotate", &CameraMenu::AutoRotate),
        InspectField("orbitingSpeed", &CameraMenu::orbitingSpeed),
        InspectField("uiBlocking", &CameraMenu::uiBlocking),
        InspectField("eventSystem", &CameraMenu::eventSystem));
};

}  // namespace kv
