// The console's line parser and command dispatch on any script, in the menu scene of the real
// game: every reply is one line of valid JSON and nothing ends the process. Commands that
// advance the clock or load scenes are no-ops here, so each input stays fast; screenshot
// would write files.
#include "app/console/Console.h"
#include "content/Content.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

kv::Engine& Game() {
    static std::unique_ptr<kv::Engine> engine = [] {
        kv::Log::SetEcho(false);
        auto e = std::make_unique<kv::Engine>(kv::EngineOptions{});
        kv::RegisterContent();
        if (!e->LoadSceneNow("Menu")) std::abort();
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    kv::Engine& engine = Game();
    std::ostringstream out;
    kv::Console console(engine, out);
    for (const char* slow : {"wait", "frames", "scene", "screenshot", "quit", "key", "keydown", "keyup", "touch"})
        console.commands().Add({slow, "", "", [](kv::CommandCall&) {}});
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    console.Run(in);
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);)
        if (!nlohmann::json::accept(line)) std::abort();
    return 0;
}
