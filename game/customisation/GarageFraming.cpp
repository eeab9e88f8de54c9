#include "game/customisation/GarageFraming.h"

#include "game/flow/MenuManager.h"

#include <algorithm>

namespace kv {

namespace {

// The horizontal span, in normalised device x (-1..1), of everything `object` draws.
bool SpanOnScreen(const Camera& camera, GameObject& object, float& left, float& right) {
    const Matrix4x4 toClip = camera.projectionMatrix() * camera.worldToCameraMatrix();
    left = 1e9f, right = -1e9f;
    for (Renderer* renderer : object.GetComponentsInChildren<Renderer>()) {
        const Bounds b = renderer->bounds();
        if (b.extents == Vector3::zero) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 c = b.center + Vector3{corner & 1 ? b.extents.x : -b.extents.x, corner & 2 ? b.extents.y : -b.extents.y,
                                                 corner & 4 ? b.extents.z : -b.extents.z};
            const Vector4 clip = toClip * Vector4{c.x, c.y, c.z, 1.0f};
            if (clip.w <= 0.0f) continue;
            left = std::min(left, clip.x / clip.w);
            right = std::max(right, clip.x / clip.w);
        }
    }
    return right > left;
}

}  // namespace

void GarageFraming::LateUpdate() {
    if (!camera) camera = Camera::main();
    if (!subject)
        if (GameObject* controller = GameObject::FindWithTag("GameController"))
            if (auto* menu = controller->GetComponent<MenuManager>()) subject = menu->Player;
    if (!camera || !leftOf || !rightOf) return;
    const float width = static_cast<float>(Screen::width());
    if (width <= 0.0f) return;
    camera->ResetProjectionMatrix();
    // The gap in device x, and where the truck is without the shift.
    const float gapLeft = leftOf->ScreenRect().xMax() / width * 2.0f - 1.0f;
    const float gapRight = rightOf->ScreenRect().xMin() / width * 2.0f - 1.0f;
    float left = -0.1f, right = 0.1f;
    if (subject && !SpanOnScreen(*camera, *subject, left, right)) left = -0.1f, right = 0.1f;
    zoom = std::min(1.0f, fill * (gapRight - gapLeft) / (right - left));
    const float offset = (gapLeft + gapRight) * 0.5f - zoom * (left + right) * 0.5f;
    shift = offset * 0.5f;
    Matrix4x4 projection = camera->projectionMatrix();
    // Scaling the first two rows scales the picture about its centre; a lens shift then moves it
    // (clip x gains -w x offset, so every point moves by `offset` in device x).
    projection.SetRow(0, projection.GetRow(0) * zoom);
    projection.SetRow(1, projection.GetRow(1) * zoom);
    projection(0, 2) -= offset;
    camera->SetProjectionMatrix(projection);
}

void GarageFraming::OnDisable() {
    if (camera) camera->ResetProjectionMatrix();
    shift = 0.0f;
    zoom = 1.0f;
}

void GarageFraming::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
