#pragma once
// Teleport to a destination. For now it only holds the player's truck, handed over by the spawner.
#include "platform/engine.h"

namespace kv {

class TeleportManager : public Component {
public:
    Ref<GameObject> Player;  ///< the player's truck

    void Inspect(Inspector& inspector) override { inspector.Field("Player", Player); }
};

}  // namespace kv
