/*
 * Logs the name and argument count of a call in place of sending it; a null view logs nothing.
 */
#include "game/common/RemoteCalls.h"

namespace kv {

void SendToOthersBuffered(NetworkView* view, const std::string& name, const std::vector<RemoteArg>& args) {
    if (!view) return;
    Log::Warning("[Online] \"{}\" ({} argument(s)) of view {} not sent: the room client carries no remote calls yet",
                 name, args.size(), view->viewID);
}

}  // namespace kv
