#pragma once
// The minimap camera. It holds the player's truck handed over by the spawner; the rest of its
// behaviour lands with its own feature.
#include "platform/engine.h"

namespace kv {

class CameraMinimap : public Component {
public:
    Ref<GameObject> Player;  ///< the player's truck

    void Inspect(Inspector& inspector) override { inspector.Field("Player", Player); }
};

}  // namespace kv
