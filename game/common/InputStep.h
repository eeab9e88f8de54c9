#pragma once
// The input step that the truck and the walking driver share, once per physics step and by the
// game mode: offline this copy reads its controls, then applies them; online only the copy the
// local player owns reads them (and passes them to its stream), the other copies take what the
// stream brought, and every copy applies what it holds; in any other mode nothing happens.
#include <functional>

namespace kv {

/// What an input component does at each point of the step; any of them may be left empty.
struct InputStepActions {
    std::function<void()> read;     ///< the controls into the component's values
    std::function<void()> send;     ///< online, on the owner's copy: the values to the stream
    std::function<void()> receive;  ///< online, on the other copies: the stream's values in
    std::function<void()> apply;    ///< the values into what moves
};

/// One step, as the store's "GameType" says now. `mine`: this copy is the local player's.
void RunInputStep(bool mine, const InputStepActions& actions);

}  // namespace kv
