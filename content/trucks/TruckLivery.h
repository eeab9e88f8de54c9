#pragma once
// The livery stream's three components on a truck template.
#include "platform/engine.h"

namespace kv {

/// Payload bytes per livery chunk on our wire: one remote call carrying a chunk of this size
/// stays within the room protocol's packet limit.
inline constexpr int kTruckLiveryChunkSize = 1200;

/// Adds GameViewDecoder, SendManager and TextureEncoder (after VehicleMod, whose lists they copy)
/// and binds the encoder's chunks to SendManager.SendToOthers.
void AddTruckLivery(GameObject* root);

}  // namespace kv
