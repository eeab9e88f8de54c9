#include "game/common/InputStep.h"

#include "game/common/GameMode.h"

namespace kv {

namespace {
void Run(const std::function<void()>& action) {
    if (action) action();
}
}  // namespace

void RunInputStep(bool mine, const InputStepActions& actions) {
    switch (CurrentGameMode()) {
        case GameMode::Offline:
            Run(actions.read);
            Run(actions.apply);
            break;
        case GameMode::Online:
            if (mine) {
                Run(actions.read);
                Run(actions.send);
            } else {
                Run(actions.receive);
            }
            Run(actions.apply);
            break;
        case GameMode::Neither: break;
    }
}

}  // namespace kv
