#pragma once
// The receiving end of the livery stream, on every truck: takes the chunks of another player's
// livery as they arrive, and once a picture is whole decodes it on the worker thread and puts
// it on this copy's visible body and glass meshes at the next frame. A picture that never
// completes (a chunk missing, two pictures interleaved) is thrown away with a log line and the
// truck keeps what it wore; half a picture is never shown.
#include "game/online/LiveryStream.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

class BackgroundJob;
class VehicleMod;

class GameViewDecoder : public Component {
public:
    Ref<VehicleMod> vehicleMod;
    std::vector<Ref<Renderer>> MeshBodyList, MeshGlassList;  ///< copied from vehicleMod when made
    uint16_t label = LiveryStream::kLabel;
    int dataID = 0;             ///< the picture the last chunk belonged to
    int dataLength = 0;         ///< its encoded size, bytes
    int receivedLength = 0;     ///< bytes of it assembled so far
    bool GZipMode = false;      ///< from the last chunk's header
    int ColorReductionLevel = 0;
    bool ReadyToGetFrame = true;  ///< no decoding in progress
    float DecoderDelay = 0.0f;    ///< s between a picture completing and its decoding
    std::shared_ptr<Texture2D> ReceivedTexture2D;  ///< the last picture decoded
    FilterMode DecodedFilterMode = FilterMode::Bilinear;
    TextureWrapMode DecodedWrapMode = TextureWrapMode::Clamp;
    Event<const std::shared_ptr<Texture2D>&> OnReceivedTextureEvent;
    int decodedImages = 0;  ///< pictures put on the meshes since the truck was made

    void Awake() override;
    void Update() override;

    /// Takes one chunk of the stream.
    void Action_ProcessImageData(const LiveryStream::Bytes& chunk);
    /// Forgets the picture being assembled or decoded: the truck went back to its template livery.
    void Cancel();

    void Inspect(Inspector& inspector) override;

private:
    struct Decoded;
    void StartDecoding();
    void Finish(Decoded& decoded);

    LiveryStream::ChunkAssembler assembler_;
    LiveryStream::Bytes waiting_;  ///< the latest whole picture not yet decoding
    bool waitingCompressed_ = false;
    bool hasWaiting_ = false;
    float decodeAt_ = 0.0f;        ///< game time from which the waiting picture may decode
    std::shared_ptr<BackgroundJob> job_;
    std::shared_ptr<Decoded> decoding_;
    uint64_t generation_ = 0;      ///< bumped by Cancel: a decoding begun before it is not shown

    static constexpr auto inspected = InspectList(
        InspectField("dataID", &GameViewDecoder::dataID),
        InspectField("dataLength", &GameViewDecoder::dataLength),
        InspectField("receivedLength", &GameViewDecoder::receivedLength),
        InspectField("GZipMode", &GameViewDecoder::GZipMode),
        InspectField("ColorReductionLevel", &GameViewDecoder::ColorReductionLevel),
        InspectField("ReadyToGetFrame", &GameViewDecoder::ReadyToGetFrame),
        InspectField("DecoderDelay", &GameViewDecoder::DecoderDelay),
        InspectField("decodedImages", &GameViewDecoder::decodedImages));
};

}  // namespace kv
