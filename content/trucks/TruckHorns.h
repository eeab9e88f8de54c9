#pragma once
#include "platform/engine.h"

namespace kv {

/// The horn sets of a truck: a "Horn" sound object with its source, the TeloletManager on the
/// root, and a plain Telolet player of the multi-tone horns on the sound object.
void AddTruckHorns(GameObject* root);

}  // namespace kv
