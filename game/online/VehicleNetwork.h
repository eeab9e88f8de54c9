#pragma once
// Replication of a truck between the players of a room. Offline and in the menu it is
// switched off by the truck's VehicleManager; its streams land with online play.
#include "platform/engine.h"

namespace kv {

class VehicleNetwork : public Component {};

}  // namespace kv
