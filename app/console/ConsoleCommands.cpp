/*
 * Fills the table group by group; a name used by two groups would go to the later call.
 */
#include "app/console/ConsoleCommands.h"

namespace kv {

void AddConsoleCommands(CommandTable& table) {
    AddClockCommands(table);
    AddInputCommands(table);
    AddObjectCommands(table);
    AddPrefCommands(table);
    AddScreenCommands(table);
    AddReportCommands(table);
    AddDeviceCommands(table);
    AddNetworkCommands(table);
    AddReplayCommands(table);
}

}  // namespace kv
