#pragma once
#include "game/deliveries/DeliveryRules.h"

namespace kv {

/// The game's cargo, pay, level thresholds and prices.
const DeliveryRules& DeliveryTable();

}  // namespace kv
