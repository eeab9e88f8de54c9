/*
 * Feeds the character controller from one of two sources: the owner's copy reads the controls and
 * puts them on the character's stream, while the other copies take them from that stream. The same
 * three fields hold the values in both cases, so handing them on does not depend on where they
 * came from.
 */
#include "game/character/CharacterInput.h"

#include "game/character/CharacterController.h"
#include "game/common/InputStep.h"
#include "game/online/CharacterNetwork.h"
#include "game/vehicle/GameInput.h"
#include "platform/input.h"

namespace kv {

void CharacterInput::Start() {
    networkView = GetComponent<NetworkView>();
    characterController = GetComponent<CharacterController>();
    characterNetwork = GetComponent<CharacterNetwork>();
}

void CharacterInput::GetInput() {
    Steer = Input::GetAxis("HorizontalJoystick");
    Accell = Input::GetAxis("VerticalJoystick");
    Jump = GameInput::Jump;
}

void CharacterInput::ApplyInput() {
    if (!characterController) return;
    // Has to be repeated every physics step: the controller overwrites both fields with its own
    // turn results.
    characterController->steer = Steer;
    characterController->accel = Accell;
    characterController->jump = Jump;
}

void CharacterInput::FixedUpdate() {
    // Without a network view the character counts as one's own, so the local controls are read.
    RunInputStep(!networkView || networkView->isMine,
                 {.read = [this] { GetInput(); },
                  .send = [this] {
                      if (characterNetwork) characterNetwork->characterInput = {Steer, Accell, Jump};
                  },
                  .receive = [this] {
                      // The owner's values, as the stream last brought them.
                      if (!characterNetwork) return;
                      Steer = characterNetwork->characterInput.Steer;
                      Accell = characterNetwork->characterInput.Accell;
                      Jump = characterNetwork->characterInput.Jump;
                  },
                  .apply = [this] { ApplyInput(); }});
}

void CharacterInput::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
