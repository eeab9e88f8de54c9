// The device services a player reaches through the phone: the photo gallery.
#include "app/console/ConsoleCommands.h"
#include "platform/device.h"

namespace kv {

void AddDeviceCommands(CommandTable& table) {
    table.Add({"gallery", "FILE|cancel", "answers the open gallery pick with FILE (or the next pick when none is open)",
               [](CommandCall& c) {
                   if (!c.Need(2, "gallery FILE|cancel")) return;
                   bool open = Gallery::isPicking();
                   if (c[1] == "cancel") Gallery::Cancel();
                   else Gallery::Provide(c[1]);
                   c.engine().TickFrames(1);
                   c.Reply({{"gallery", c[1]}, {"answered", open}});
               }});
}

}  // namespace kv
