/*
 * Keeps a count of RenderProbe calls, each returning the new count, and shows it with the probe's
 * settings in the inspector.
 */
#include "platform/rendering.h"

namespace kv {

int ReflectionProbe::RenderProbe() { return ++renders_; }

void ReflectionProbe::Inspect(Inspector& inspector) {
    inspector.Field("mode", mode == Mode::Baked ? "Baked" : mode == Mode::Realtime ? "Realtime" : "Custom");
    inspector.Field("size", size);
    inspector.Field("intensity", intensity);
    inspector.Field("renderCount", renders_);
}

}  // namespace kv
