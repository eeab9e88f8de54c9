// What the game wrote and played: each command gives what came since its previous call.
#include "app/console/ConsoleCommands.h"
#include "engine/audio/AudioRecorder.h"

#include <memory>

namespace kv {

void AddReportCommands(CommandTable& table) {
    // The first call gives every line the process kept since it started: what happened before
    // the console was up (a store moved aside at launch) is often what a script looks for.
    auto cursor = std::make_shared<std::size_t>(0);
    table.Add({"log", "", "the log lines since the previous log (the first: since the start)",
               [cursor](CommandCall& c) {
                   nlohmann::json lines = nlohmann::json::array();
                   for (const auto& l : Log::Capture().Since(*cursor))
                       lines.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
                   *cursor = Log::Capture().Next();
                   c.Reply({{"lines", lines}});
               }});
    auto recorder = std::make_shared<AudioRecorder>(table.engine());
    table.Add({"sounds", "", "the sounds played since the previous sounds (the first: since the console started)",
               [recorder](CommandCall& c) {
                   nlohmann::json played = nlohmann::json::array();
                   for (const PlayedSound& p : recorder->played)
                       played.push_back({{"source", p.source}, {"clip", p.clip}, {"kind", p.kind},
                                         {"volume", p.volume}, {"pitch", p.pitch}, {"time", p.time}});
                   recorder->played.clear();
                   c.Reply({{"sounds", played}});
               }});
}

}  // namespace kv
