#pragma once
// The walking inputs of a driver on foot: read from the walk stick and the jump button on the
// owner's copy, received through the character's stream on the others, and handed to the
// controller each physics step.
#include "platform/engine.h"
#include "platform/multiplayer.h"

namespace kv {

class CharacterController;
class CharacterNetwork;

class CharacterInput : public Component {
public:
    Ref<NetworkView> networkView;                  ///< the character's handle
    Ref<CharacterController> characterController;  ///< where the inputs go
    Ref<CharacterNetwork> characterNetwork;        ///< carries them to and from the other players
    float Steer = 0.0f;   ///< sideways, -1..1
    float Accell = 0.0f;  ///< forward, -1..1
    bool Jump = false;    ///< jump requested

    /// The walk stick ("HorizontalJoystick", "VerticalJoystick") and the shared jump flag.
    virtual void GetInput();
    /// Hands Steer, Accell and Jump to the controller.
    virtual void ApplyInput();

    void Start() override;
    void FixedUpdate() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("characterController", &CharacterInput::characterController),
        InspectField("Steer", &CharacterInput::Steer),
        InspectField("Accell", &CharacterInput::Accell),
        InspectField("Jump", &CharacterInput::Jump),
        InspectField("networkView", &CharacterInput::networkView));
};

}  // namespace kv
