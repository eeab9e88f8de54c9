/*
 * Turns touch and wheel input into angles and zoom amounts for dragged views. Drag adds finger
 * movement to a velocity, and Spin applies that velocity to the angles and lets it fade.
 * ReadBlocking has to run before Drag, PinchCloser and Wheel in a frame, because all three do
 * nothing while uiBlocking is set.
 */
#include "game/cameras/CameraDragMode.h"

#include "game/cameras/CameraController.h"
#include "game/vehicle/VehicleView.h"
#include "platform/input.h"

namespace kv {

void CameraDragMode::SetViewConfig(const VehicleView& view) { distance = view.viewDistance; }

void CameraDragMode::Initialize(Transform& self) {
    controller = self.GetComponent<CameraController>();
    camera = self.gameObject()->GetComponentInChildren<Camera>(true);
    TakeAngles(self);
    orbitDistance = distance;
    eventSystem = EventSystem::current();
}

void CameraDragMode::TakeAngles(const Transform& self) {
    Vector3 euler = self.eulerAngles();
    rotationYAxis = euler.y;
    // Makes the pitch signed: an Euler angle of 350 becomes -10, so it runs through zero without a
    // jump.
    rotationXAxis = Mathf::DeltaAngle(0.0f, euler.x);
}

void CameraDragMode::Spin() {
    const float dt = Time::deltaTime();
    rotationYAxis += velocityX;
    rotationXAxis -= velocityY;
    // Fades the spin after a drag: a 0.02 s frame removes a tenth, so 10 becomes 9.
    velocityX = Mathf::Lerp(velocityX, 0.0f, dt * 5.0f);
    velocityY = Mathf::Lerp(velocityY, 0.0f, dt * 5.0f);
}

void CameraDragMode::ReadBlocking() {
    uiBlocking = false;
    // Looked up again when Initialize found none; without an event system nothing counts as
    // blocked.
    if (!eventSystem) eventSystem = EventSystem::current();
    if (!eventSystem) return;
    // The mouse is pointer 0, as is the first touch.
    for (int pointer = 0; pointer < 3; ++pointer)
        if (eventSystem->IsPointerOverGameObject(pointer)) uiBlocking = true;
}

void CameraDragMode::Drag(float factor) {
    if (uiBlocking || Input::touchCount() != 1) return;
    Touch touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Moved) return;
    // Rescales the touch's movement to the frame's length; the added 0.001 prevents division by
    // zero. With a 0.02 s frame and a touch interval of 0.019 s the scale equals factor.
    float scale = Time::deltaTime() / (touch.deltaTime + 0.001f) * factor;
    velocityX += touch.deltaPosition.x * scale;
    velocityY += touch.deltaPosition.y * scale;
}

float CameraDragMode::PinchCloser() const {
    if (uiBlocking || Input::touchCount() != 2) return 0.0f;
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // Subtracting each delta gives the fingers' previous positions. A gap shrinking from 300 to
    // 260 returns 40, and spreading the fingers returns a negative number.
    float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    float now = Vector2::Distance(a.position, b.position);
    return before - now;
}

float CameraDragMode::Wheel() const {
    if (uiBlocking) return 0.0f;
    return Input::GetAxis("Mouse ScrollWheel");
}

void CameraDragMode::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
