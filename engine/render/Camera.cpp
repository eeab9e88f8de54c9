#include "platform/rendering.h"

namespace kv {

Camera* Camera::main() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : go->GetComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

void Camera::Inspect(Inspector& inspector) {
    inspector.Field("fieldOfView", fieldOfView);
    inspector.Field("nearClipPlane", nearClipPlane);
    inspector.Field("farClipPlane", farClipPlane);
    inspector.Field("depth", depth);
}

}  // namespace kv
