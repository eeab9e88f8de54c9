#include "game/lights/CamInvert.h"

namespace kv {

void CamInvert::Start() { cam = GetComponent<Camera>(); }

// After every movement, so the mirror uses the pose the camera is drawn from.
void CamInvert::LateUpdate() {
    if (!cam) return;
    cam->ResetWorldToCameraMatrix();
    cam->ResetProjectionMatrix();
    cam->SetProjectionMatrix(cam->projectionMatrix() * Matrix4x4::Scale({-1, 1, 1}));
    cam->invertCulling = true;  // the renderer swaps the culled faces for this camera's draw alone
}

void CamInvert::Inspect(Inspector& in) { in.Field("cam", cam); }

}  // namespace kv
