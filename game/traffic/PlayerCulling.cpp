/*
 * Shows or hides this object by its distance from the local player's truck. Start gathers the
 * renderers and the body once, Update measures the distance each frame, and SetVisible passes the
 * answer on to them.
 */
#include "game/traffic/PlayerCulling.h"

#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace kv {

GameObject* PlayerCulling::FindLocalPlayer() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Player"))
        if (auto* view = go->GetComponent<NetworkView>(); view && view->isMine) return go;
    return nullptr;
}

void PlayerCulling::Start() {
    for (auto* r : GetComponentsInChildren<Renderer>(true)) renderers.emplace_back(r);
    for (auto* c : GetComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
    rb = GetComponent<Rigidbody>();
    localPlayer = FindLocalPlayer();
}

void PlayerCulling::Update() {
    // The local truck may arrive after this one (a room fills in any order).
    if (!localPlayer) localPlayer = FindLocalPlayer();
    if (!localPlayer) return;
    const float distance = (transform()->position() - localPlayer->transform()->position()).magnitude();
    // The limit is inclusive: with the default of 400, exactly 400 m is still shown and 400.1 m is
    // hidden.
    SetVisible(distance <= hideDistance);
}

void PlayerCulling::SetVisible(bool visible) {
    // Update asks every frame, so only a change of state gets past here to the renderers and the
    // body.
    if (shown_ == static_cast<int>(visible)) return;
    shown_ = visible ? 1 : 0;
    for (auto& r : renderers)
        if (r) r->SetEnabled(visible);
    if (rb) {
        rb->SetIsKinematic(!visible);
        rb->SetDetectCollisions(visible);
    }
}

void PlayerCulling::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("visible", shown_ != 0);
}

}  // namespace kv
