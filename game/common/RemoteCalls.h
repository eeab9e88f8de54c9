#pragma once
// The calls the customisation sends to the other copies of a truck, buffered so later joiners
// replay them. Until the room client carries remote calls they are logged and go nowhere.
#include "platform/multiplayer.h"

#include <string>
#include <variant>
#include <vector>

namespace kv {

using RemoteArg = std::variant<int, float, std::string>;

void SendToOthersBuffered(NetworkView* view, const std::string& name, const std::vector<RemoteArg>& args);

}  // namespace kv
