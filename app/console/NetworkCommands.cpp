// The device's network as the account sees it: a script can take it away to show what a player
// without a connection meets.
#include "app/console/ConsoleCommands.h"
#include "platform/account.h"

namespace kv {

void AddNetworkCommands(CommandTable& table) {
    table.Add({"network", "online|offline", "pretends the device lost its network (offline) or has it back (online)",
               [](CommandCall& c) {
                   if (!c.Need(2, "network online|offline")) return;
                   if (c[1] != "online" && c[1] != "offline") return c.Error("network online|offline");
                   Connectivity::SimulateOffline(c[1] == "offline");
                   c.Reply({{"network", c[1]}, {"hasNetwork", Connectivity::HasNetworkConnection()}});
               }});
}

}  // namespace kv
