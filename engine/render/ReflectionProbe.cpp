/*
 * Counts the render requests made to a probe, returning the new count, and shows its settings in
 * the inspector.
 */
#include "platform/rendering.h"

namespace kv {

int ReflectionProbe::RenderProbe() { return ++renders_; }

void ReflectionProbe::Inspect(Inspector& inspector) {
    inspector.Field("mode", mode == Mode::Baked ? "Baked" : mode == Mode::Realtime ? "Realtime" : "Custom");
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
