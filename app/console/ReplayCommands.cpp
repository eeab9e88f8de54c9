// The world's hash, as a recording checks it every second.
#include "app/console/ConsoleCommands.h"
#include "engine/replay/SessionTape.h"

namespace kv {

void AddReplayCommands(CommandTable& table) {
    table.Add({"state-hash", "", "the hash of the world: {\"hash\", \"frame\"}", [](CommandCall& c) {
                   HashMark mark = HashState(c.engine(), SessionTape::Of(c.engine()).neutralTexts());
                   c.Reply({{"hash", HashText(mark.hash)}, {"frame", mark.frame}});
               }});
}

}  // namespace kv
