#pragma once
// The room-based multiplayer service as the game sees it. For now the networked-object
// handle that every truck, driver and calling scene object carries; rooms, streams and
// remote calls join with the room client.
#include "platform/engine.h"

#include <string>

namespace kv {

/// The multiplayer service's per-object component: who owns the object and whether the local
/// player does. Offline everything is the local player's.
class NetworkView : public Component {
public:
    int viewID = 0;
    int ownerActorNumber = 0;
    std::string ownerNickName;
    bool isMine = true;  ///< the local player owns this copy

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
