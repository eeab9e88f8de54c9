/*
 * Keeps the orbit as two angles, their velocities and a distance, and rebuilds the camera's pose
 * from them after the frame's updates. Touches add to the velocities or move the wanted distance;
 * the velocities then fade, so the orbit coasts after the finger lifts.
 */
#include "game/flow/CameraMenu.h"

#include "platform/input.h"
#include "platform/physics.h"

namespace kv {

std::vector<MenuTouch> CameraMenu::DeviceTouches() {
    std::vector<MenuTouch> out;
    for (const Touch& t : Input::touches()) out.push_back({t.fingerId, t.position, t.deltaPosition, t.deltaTime});
    return out;
}

// Angles and distance start at their present values, so the first frame neither turns nor zooms by
// itself.
void CameraMenu::Start() {
    ResetValues();
    lerpDistance = distance;
    target = SpawnPointCar;
    // The orbit alone turns the camera: a body on it must not be spun by the physics.
    if (auto* body = GetComponent<Rigidbody>()) body->SetConstraints(body->constraints() | FreezeRotation);
    if (!eventSystem) eventSystem = EventSystem::current();
}

void CameraMenu::ResetValues() {
    velocityX = 0.0f;
    velocityY = 0.0f;
    Vector3 angles = transform()->eulerAngles();
    rotationYAxis = angles.y;
    rotationXAxis = angles.x;
}

// Changes the target and limits at once; the visible distance eases over in LateUpdate.
void CameraMenu::TombolCameraCar() {
    target = SpawnPointCar;
    distance = 20.0f;
    distanceMin = 15.0f;
    distanceMax = 25.0f;
}

void CameraMenu::TombolCameraCharacter() {
    target = SpawnPointCharacter;
    distance = 3.5f;
    distanceMin = 2.0f;
    distanceMax = 5.0f;
}

void CameraMenu::LateUpdate() {
    std::vector<MenuTouch> present = touches ? touches() : std::vector<MenuTouch>{};
    if (eventSystem) {
        // Worked out before the target test, so uiBlocking stays current even with nothing to
        // frame.
        bool over = eventSystem->IsPointerOverGameObject(0);
        for (const auto& t : present)
            if (t.fingerId >= 0 && t.fingerId <= 2 && !EventSystem::RaycastAll(t.position).empty()) over = true;
        uiBlocking = over;
    }
    if (!target) return;

    float t = Time::deltaTime();
    if (present.size() == 1 && !uiBlocking) {
        const MenuTouch& touch = present[0];
        // Turns the touch's movement into a speed and scales it to this frame; the 0.001 prevents
        // a division by zero.
        float scale = t / (touch.deltaTime + 0.001f) * 0.05f;
        velocityX += touch.deltaPosition.x * scale;
        velocityY += touch.deltaPosition.y * scale;
    }
    if (present.size() == 2 && !uiBlocking) {
        const MenuTouch& a = present[0];
        const MenuTouch& b = present[1];
        // Spreading the fingers makes previous smaller than current, so the camera moves nearer.
        float previous = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        float current = Vector2::Distance(a.position, b.position);
        // Any pinch drives the target to a limit at once.
        float wanted = Mathf::Clamp(distance + (previous - current) * 100000.0f, distanceMin, distanceMax);
        // Covers a share of the way: from 20 towards 15 with t 0.02 and smoothTime 2, it reaches
        // 19.8.
        distance = Mathf::Lerp(distance, wanted, t * smoothTime);
    }

    rotationYAxis += velocityX;
    rotationXAxis = Mathf::Clamp(rotationXAxis - velocityY, 0.0f, 50.0f);
    Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);

    lerpDistance = Mathf::Lerp(lerpDistance, distance, smoothTime * t);
    transform()->SetRotation(rotation);
    transform()->SetPosition(target->position() + rotation * Vector3(0.0f, 0.0f, -lerpDistance));

    // The fade below pulls against this, so the turn settles just under half of orbitingSpeed,
    // about 0.1 for 0.2.
    if (AutoRotate) velocityX = Mathf::Lerp(velocityX, orbitingSpeed, t * smoothTime);
    velocityX = Mathf::Lerp(velocityX, 0.0f, t * smoothTime);
    velocityY = Mathf::Lerp(velocityY, 0.0f, t * smoothTime);
}

void CameraMenu::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("TombolCameraCar", this, &CameraMenu::TombolCameraCar);
    inspector.Bind("TombolCameraCharacter", this, &CameraMenu::TombolCameraCharacter);
    inspector.Bind("ResetValues", this, &CameraMenu::ResetValues);
}

}  // namespace kv
