// The per-run values (platform/run_state.h): kept in the engine, so each engine starts from
// defaults and takes them with it when it goes.
#include "engine/core/Engine.h"
#include "platform/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace kv {

namespace {
struct RunValues final : EngineService {
    std::unordered_map<const void*, std::unique_ptr<detail::RunSlot>> slots;
};
}  // namespace

namespace detail {
RunSlot& RunSlotOf(const void* key, std::unique_ptr<RunSlot> (*make)(const void* key)) {
    if (!Engine::Exists()) {
        std::fprintf(stderr, "A per-run value was used with no engine. Did you create an Engine first?\n");
        std::abort();
    }
    auto& slots = Engine::Current().Service<RunValues>().slots;
    auto it = slots.find(key);
    if (it == slots.end()) it = slots.emplace(key, make(key)).first;
    return *it->second;
}
}  // namespace detail

std::size_t RunValuesInUse(Engine& engine) { return engine.Service<RunValues>().slots.size(); }

}  // namespace kv
