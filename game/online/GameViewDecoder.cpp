/*
 * Turns incoming chunks into a painted livery over several frames. Action_ProcessImageData feeds
 * the assembler and moves a whole picture into a single waiting slot; Update starts a background
 * job from that slot when none is running, and on a later frame hands the result to Finish, which
 * fills the texture, paints the meshes and fires the event. Cancel does not stop a running job: it
 * raises the generation number, and Finish drops a result that carries an older one.
 */
#include "game/online/GameViewDecoder.h"

#include "game/customisation/VehicleMod.h"
#include "game/online/LiveryPaint.h"
#include "platform/jobs.h"

namespace kv {

// Owned jointly by the component and the job's closure, so the job can still write its result if
// the component goes first. The component reads pixels and error only once the job reports it is
// done.
struct GameViewDecoder::Decoded {
    uint64_t generation = 0;
    std::optional<ImageCodec::Pixels> pixels;
    std::string error;
};

void GameViewDecoder::Awake() {
    if (!vehicleMod) vehicleMod = GetComponent<VehicleMod>();
    if (!vehicleMod) {
        Log::Error("❌ VehicleMod belum di-assign di GameViewDecoder!");
        SetEnabled(false);
        return;
    }
    MeshBodyList = vehicleMod->MeshBodyList;
    MeshGlassList = vehicleMod->MeshGlassList;
}

void GameViewDecoder::Action_ProcessImageData(const LiveryStream::Bytes& chunk) {
    if (!enabled() || !vehicleMod) return;
    std::string why;
    auto result = assembler_.Take(chunk, why);
    dataID = assembler_.dataID();
    dataLength = assembler_.dataLength();
    receivedLength = assembler_.receivedLength();
    GZipMode = assembler_.compressed();
    ColorReductionLevel = assembler_.colorReductionLevel();
    if (!why.empty()) {
        if (result == LiveryStream::ChunkAssembler::Result::Ignored)
            Log::Info("[GameViewDecoder] {}: chunk ignored", why);
        else
            Log::Warning("[GameViewDecoder] Livery of {}: {}", gameObject()->name(), why);
    }
    if (result != LiveryStream::ChunkAssembler::Result::Complete) return;
    receivedLength = dataLength;
    if (!gameObject()->activeInHierarchy()) return;
    // The latest whole picture waits for the decoder; an older one still waiting gives way to it.
    waiting_ = assembler_.TakeImage();
    waitingCompressed_ = GZipMode;
    hasWaiting_ = true;
    // A newer picture replaces the waiting one and restarts the delay: with a delay of 0.5 s,
    // pictures completed at 10.0 and 10.3 lead to one decode, of the second, from 10.8.
    decodeAt_ = Time::time() + DecoderDelay;
}

void GameViewDecoder::Cancel() {
    assembler_.Reset();
    receivedLength = 0;
    waiting_.clear();
    hasWaiting_ = false;
    ++generation_;
}

void GameViewDecoder::StartDecoding() {
    ReadyToGetFrame = false;
    decoding_ = std::make_shared<Decoded>();
    decoding_->generation = generation_;
    // The closure owns the bytes and a copy of the flag and touches no member of the component, so
    // chunks can go on filling the waiting slot while the worker decodes.
    job_ = BackgroundJob::Run([bytes = std::move(waiting_), compressed = waitingCompressed_, out = decoding_] {
        out->pixels = LiveryStream::Decode(bytes, compressed, out->error);
    });
    waiting_ = {};
    hasWaiting_ = false;
}

void GameViewDecoder::Update() {
    // Collecting comes before starting, so a waiting picture can begin decoding in the same frame
    // its predecessor finishes. The result is moved to a local first, leaving decoding_ free for
    // that next job.
    if (job_ && job_->isDone()) {
        job_.reset();
        auto decoded = std::move(decoding_);
        ReadyToGetFrame = true;
        Finish(*decoded);
    }
    if (!job_ && hasWaiting_ && Time::time() >= decodeAt_) StartDecoding();
}

void GameViewDecoder::Finish(Decoded& decoded) {
    if (decoded.generation != generation_) return;  // the default livery came after it
    if (!decoded.pixels) {
        Log::Warning("[GameViewDecoder] Livery of {} could not be decoded: {}", gameObject()->name(), decoded.error);
        return;
    }
    // With kMinSide at 9, a picture 8 pixels wide is refused and one 9 wide passes.
    if (decoded.pixels->width < LiveryStream::kMinSide) {
        Log::Warning("Texture is smaller than 8 x 8, wrong data");
        return;
    }
    // The same texture is filled again, so meshes already wearing it show the new picture.
    ImageCodec::Pixels& p = *decoded.pixels;
    if (!ReceivedTexture2D) {
        ReceivedTexture2D = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24);
        ReceivedTexture2D->name = "ReceivedLivery";
    }
    ReceivedTexture2D->Reinitialize(p.width, p.height, TextureFormat::RGB24);
    // The pixel data is moved out of the result here, after its width and height were used. If the
    // load is refused, nothing is painted or counted and no event fires.
    if (!ReceivedTexture2D->LoadRawTextureData(std::move(p.data))) return;
    if (ReceivedTexture2D->filterMode != DecodedFilterMode) ReceivedTexture2D->filterMode = DecodedFilterMode;
    if (ReceivedTexture2D->wrapMode != DecodedWrapMode) ReceivedTexture2D->wrapMode = DecodedWrapMode;
    ReceivedTexture2D->Apply();
    PaintLivery(MeshBodyList, LiveryMaterials(vehicleMod.get()), ReceivedTexture2D, /*visibleOnly=*/true);
    PaintLivery(MeshGlassList, LiveryMaterials(vehicleMod.get()), ReceivedTexture2D, /*visibleOnly=*/true);
    ++decodedImages;
    Log::Info("[GameViewDecoder] Livery {} ({} x {}) on {}", dataID, ReceivedTexture2D->width(),
              ReceivedTexture2D->height(), gameObject()->name());
    OnReceivedTextureEvent.Invoke(ReceivedTexture2D);
}

void GameViewDecoder::Inspect(Inspector& in) {
    in.Field("label", static_cast<int>(label));
    InspectFields(in, *this, inspected);
    in.Field("ReceivedTexture2D", ReceivedTexture2D ? std::to_string(ReceivedTexture2D->width()) + " x " +
                                                          std::to_string(ReceivedTexture2D->height())
                                                    : std::string());
    in.Field("MeshBodyList", static_cast<int>(MeshBodyList.size()));
    in.Field("MeshGlassList", static_cast<int>(MeshGlassList.size()));
}

}  // namespace kv
