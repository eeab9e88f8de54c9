/*
 * Finds the enabled cameras and works out the view and projection matrices a frame is drawn with.
 * Pixel size comes from the target texture, or the screen without one, scaled by the viewport
 * rect; aspect() follows from it and feeds the projection. A matrix set by hand takes precedence
 * over the computed one while its custom flag is on.
 */
#include "platform/rendering.h"
#include "platform/ui.h"

#include <algorithm>

namespace kv {

Camera* Camera::main() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : go->GetComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // Lowest depth first; the stable sort keeps cameras of equal depth in the order they were
    // found.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : Screen::width();
    // At least 1, so that aspect() never divides by zero on an empty rect or a minimised window.
    return std::max(1, static_cast<int>(w * rect.width));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, static_cast<int>(h * rect.height));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    if (customView_) return view_;
    return Matrix4x4::WorldToCamera(transform()->position(), transform()->rotation());
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4& m) {
    view_ = m;
    customView_ = true;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (customProjection_) return projection_;
    // Keeps 0 < near < far: with both planes at 0 they become 0.01 and 0.02, so the depth range is
    // never empty.
    float nearPlane = std::max(nearClipPlane, 0.01f);
    float farPlane = std::max(farClipPlane, nearPlane + 0.01f);
    if (orthographic) {
        // orthographicSize is half the height: 5 at an aspect of 2 spans -10..10 by -5..5.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return Matrix4x4::Perspective(std::clamp(fieldOfView, 1.0f, 179.0f), aspect(), nearPlane, farPlane);
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) {
    projection_ = m;
    customProjection_ = true;
}

void Camera::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("targetTexture", targetTexture ? std::string_view(targetTexture->name) : std::string_view());
}

}  // namespace kv
