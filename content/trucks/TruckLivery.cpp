/*
 * Wires the livery stream on a truck root: each chunk the encoder reports goes to the sender,
 * whose reference the listener tests first, so chunks are dropped once it is empty.
 */
#include "content/trucks/TruckLivery.h"

#include "game/online/GameViewDecoder.h"
#include "game/online/SendManager.h"
#include "game/online/TextureEncoder.h"

namespace kv {

void AddTruckLivery(GameObject* root) {
    auto* decoder = root->AddComponent<GameViewDecoder>();
    auto* sender = root->AddComponent<SendManager>();
    sender->gameViewDecoder = decoder;
    auto* encoder = root->AddComponent<TextureEncoder>();
    encoder->chunkSize = kTruckLiveryChunkSize;
    encoder->OnDataByteReadyEvent.AddListener([send = Ref<SendManager>(sender)](const Bytes& chunk) {
        if (send) send->SendToOthers(chunk);
    });
}

}  // namespace kv
