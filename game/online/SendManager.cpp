/*
 * Carries livery data between a truck's owner and its copies in the other players' games. On the
 * sending side SendToOthers looks at the stored keys and passes the chunk on, sends the default
 * call instead, or sends nothing. On the receiving side chunks go to the GameViewDecoder, while
 * the default call stops the decoder and paints the template. Both sides work from what Awake
 * copied out of VehicleMod: the vehicle number for the keys, the mesh lists and the template for
 * painting.
 */
#include "game/online/SendManager.h"

#include "game/common/PrefKeys.h"
#include "game/customisation/VehicleMod.h"
#include "game/online/GameViewDecoder.h"
#include "game/online/LiveryPaint.h"
#include "platform/prefs.h"

namespace kv {

void SendManager::Awake() {
    rpcs.Register("RPC_Livery_Default", &SendManager::RPC_Livery_Default);
    if (!networkView) networkView = GetComponent<NetworkView>();
    if (!gameViewDecoder) gameViewDecoder = GetComponent<GameViewDecoder>();
    if (!vehicleMod) vehicleMod = GetComponent<VehicleMod>();
    // Without it there are no meshes, template or number to copy. SendToOthers tests vehicleMod
    // again, since disabling a component does not stop direct calls to its methods.
    if (!vehicleMod) {
        Log::Error("❌ VehicleMod belum di-assign di SendManager!");
        SetEnabled(false);
        return;
    }
    MeshBodyList = vehicleMod->MeshBodyList;
    MeshGlassList = vehicleMod->MeshGlassList;
    Livery = vehicleMod->templateLivery;
    VehicleID = vehicleMod->VehicleID;
    // Another player's truck wears the template livery until theirs arrives.
    if (networkView && !networkView->isMine) ApplyLiveryToMeshes(Livery);
}

void SendManager::SendToOthers(const Bytes& chunk) {
    if (!vehicleMod || !networkView) return;
    // Tested first, so it wins when both keys are stored for this vehicle: nothing is sent from
    // here.
    if (Prefs().HasKey(PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID))) return;
    if (Prefs().HasKey(PrefKeys::Indexed(PrefKeys::Livery, VehicleID))) {
        networkView->SendLiveryChunk(chunk);
        ++chunksSent;
        Log::Info("📡 Livery data dikirim ke player lain");
    } else {
        // The chunk's content is unused in this branch; it just triggers the call, so a picture
        // cut into five chunks makes five default calls.
        networkView->RPC("RPC_Livery_Default", RpcTarget::OthersBuffered);
        ++defaultsSent;
        Log::Info("📡 Kirim livery default");
    }
}

void SendManager::RPC_SendMessage(const Bytes& _byteData) {
    if (gameViewDecoder) gameViewDecoder->Action_ProcessImageData(_byteData);
}

void SendManager::OnLiveryChunk(const Bytes& chunk, const MessageInfo&) { RPC_SendMessage(chunk); }

void SendManager::RPC_Livery_Default() {
    // A custom picture still on its way or being decoded must not land after this.
    if (gameViewDecoder) gameViewDecoder->Cancel();
    ApplyLiveryToMeshes(Livery);
}

void SendManager::ApplyLiveryToMeshes(const std::shared_ptr<Texture>& texture) {
    // A missing texture leaves the materials as they are.
    if (!texture) {
        Log::Warning("⚠️ Livery texture belum ada di SendManager");
        return;
    }
    PaintLivery(MeshBodyList, LiveryMaterials(vehicleMod.get()), texture, /*visibleOnly=*/false);
    PaintLivery(MeshGlassList, LiveryMaterials(vehicleMod.get()), texture, /*visibleOnly=*/false);
}

void SendManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("Livery", Livery ? Livery->name : std::string());
    in.Field("MeshBodyList", static_cast<int>(MeshBodyList.size()));
    in.Field("MeshGlassList", static_cast<int>(MeshGlassList.size()));
    in.Bind("RPC_Livery_Default", this, &SendManager::RPC_Livery_Default);
}

}  // namespace kv
