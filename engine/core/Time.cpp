// Game time, as the frame loop keeps it.
#include "engine/core/EngineInternal.h"

#include <algorithm>

namespace kv {

// Inside a fixed step this gives the fixed length, not the frame's, so code using it advances by
// the step being run.
float Time::deltaTime() {
    auto& in = Engine::Current().internal();
    return static_cast<float>(in.inFixedStep ? in.fixedDeltaTime : in.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(Engine::Current().internal().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(Engine::Current().internal().fixedDeltaTime); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
// Switches clocks as deltaTime() does. time() narrows this to float, which past 131072 seconds can
// only step by 1/64 s, so long runs need the double.
double Time::timeAsDouble() {
    auto& in = Engine::Current().internal();
    return in.inFixedStep ? in.fixedTime : in.time;
}
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().internal().realtime); }
int Time::frameCount() { return Engine::Current().internal().frameCount; }
float Time::timeScale() { return static_cast<float>(Engine::Current().internal().timeScale); }
// Negative scales become 0, and so does NaN, because std::max keeps its first argument when the
// comparison is false.
void Time::SetTimeScale(float scale) { Engine::Current().internal().timeScale = std::max(0.0f, scale); }
// With an engine, the date moves only as its realtime counter does.
std::chrono::system_clock::time_point Time::now() {
    if (!Engine::Exists()) return std::chrono::system_clock::now();
    auto& engine = Engine::Current();
    auto since = std::chrono::duration<double>(engine.internal().realtime);
    return engine.calendarStart() + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}
float Time::maximumDeltaTime() { return static_cast<float>(Engine::Current().internal().maximumDeltaTime); }

}  // namespace kv
