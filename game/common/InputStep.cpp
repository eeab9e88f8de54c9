/*
 * Runs a component's optional callbacks in a fixed order picked by the game mode, which is looked
 * up afresh on each call.
 */
#include "game/common/InputStep.h"

#include "game/common/GameMode.h"

namespace kv {

namespace {
// Calling an empty std::function throws, so an action left empty is skipped here.
void RunIfGiven(const std::function<void()>& action) {
    if (action) action();
}
}  // namespace

void RunInputStep(bool mine, const InputStepActions& actions) {
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            RunIfGiven(actions.read);
            RunIfGiven(actions.apply);
            break;
        case GameMode::Online:
            if (mine) {
                RunIfGiven(actions.read);
                RunIfGiven(actions.send);
            } else {
                RunIfGiven(actions.receive);
            }
            RunIfGiven(actions.apply);
            break;
        case GameMode::Neither: break;
    }
}

}  // namespace kv
