#pragma once
// Sends the owner's livery to the other players of the room and takes theirs: each chunk the
// encoder makes goes out as a livery chunk message (to the others, buffered) while the player has
// a custom livery, and arrives at RPC_SendMessage; with neither a custom nor a ready-made one,
// "RPC_Livery_Default" goes instead (a ready-made livery travels as its number through
// VehicleMod). The choice is read from the store at every chunk.
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

class GameViewDecoder;
class VehicleMod;

class SendManager : public Component, public RpcReceiver, public LiveryChunkReceiver {
public:
    Ref<VehicleMod> vehicleMod;
    std::vector<Ref<Renderer>> MeshBodyList, MeshGlassList;  ///< copied from vehicleMod when made
    std::shared_ptr<Texture> Livery;  ///< the model's template livery, copied from vehicleMod
    Ref<GameViewDecoder> gameViewDecoder;
    Ref<NetworkView> networkView;
    int VehicleID = 0;
    int chunksSent = 0;    ///< livery chunks sent
    int defaultsSent = 0;  ///< "RPC_Livery_Default" calls sent

    void Awake() override;

    /// Sends one chunk of the owner's livery (or the default call) to the others, buffered.
    void SendToOthers(const Bytes& chunk);
    /// Takes one chunk of another player's livery.
    void RPC_SendMessage(const Bytes& _byteData);
    void OnLiveryChunk(const Bytes& chunk, const MessageInfo& info) override;
    void RPC_Livery_Default();
    void ApplyLiveryToMeshes(const std::shared_ptr<Texture>& texture);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &SendManager::VehicleID),
        InspectField("chunksSent", &SendManager::chunksSent),
        InspectField("defaultsSent", &SendManager::defaultsSent),
        InspectField("networkView", &SendManager::networkView));
};

}  // namespace kv
