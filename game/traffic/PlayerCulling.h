#pragma once
// Hides a networked vehicle that is far from the local player: its renderers off, its body
// kinematic without collisions. The reference is the local player's truck (the "Player" object
// whose network handle is this player's); until there is one it changes nothing.
#include "platform/engine.h"

#include <vector>

namespace kv {

class Collider;
class Renderer;
class Rigidbody;

class PlayerCulling : public Component {
public:
    float hideDistance = 400.0f;          ///< m, hidden beyond this
    std::vector<Ref<Renderer>> renderers;  ///< every renderer at or below the object
    std::vector<Ref<Collider>> colliders;  ///< every collider at or below the object
    Ref<Rigidbody> rb;
    Ref<GameObject> localPlayer;           ///< the local player's truck

    /// The local player's truck: the first object tagged "Player" that this player owns.
    static GameObject* FindLocalPlayer();

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    void SetVisible(bool visible);
    int shown_ = 1;  // the vehicle starts as its template made it: shown

    static constexpr auto inspected = InspectList(
        InspectField("hideDistance", &PlayerCulling::hideDistance),
        InspectField("localPlayer", &PlayerCulling::localPlayer));
};

}  // namespace kv
