#include "game/character/CharacterInput.h"

#include "game/character/CharacterController.h"
#include "game/common/GameMode.h"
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
    characterController->steer = Steer;
    characterController->accel = Accell;
    characterController->jump = Jump;
}

void CharacterInput::FixedUpdate() {
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            GetInput();
            ApplyInput();
            break;
        case GameMode::Online: {
            const bool mine = !networkView || networkView->isMine;
            if (mine) {
                GetInput();
                if (characterNetwork) characterNetwork->characterInput = {Steer, Accell, Jump};
            } else if (characterNetwork) {
                // The owner's values, as the stream last brought them.
                Steer = characterNetwork->characterInput.Steer;
                Accell = characterNetwork->characterInput.Accell;
                Jump = characterNetwork->characterInput.Jump;
            }
            ApplyInput();
            break;
        }
        case GameMode::Neither: break;
    }
}

void CharacterInput::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
