#pragma once
// The sending end of the livery stream, on the owner's copy of a truck in an online game: it
// prepares the livery picture (the custom file scaled to 1024 x 1024, or a copy of the truck's
// livery), encodes it as a baseline JPEG (GZIP on top when GZipMode is set) and cuts it into
// chunks, which go to OnDataByteReadyEvent (SendManager.SendToOthers) a few each frame, at most
// chunksPerSecond, so that a large picture stays within the room server's message rate.
//
// Reading, scaling and encoding run on the worker thread; their results are picked up at the
// start of a later Update, so no frame waits for them. An unchanged picture is encoded once per
// enable: the similar-size test drops any later one, as an unchanged texture encodes the same.
#include "game/online/LiveryStream.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/image_codec.h"
#include "platform/multiplayer.h"
#include "platform/rendering.h"

#include <deque>
#include <memory>
#include <string>

namespace kv {

class BackgroundJob;
class VehicleMod;

class TextureEncoder : public Component {
public:
    static constexpr int kStreamSide = 1024;  ///< pixels: a custom livery is scaled to this square

    Ref<VehicleMod> vehicleMod;
    Ref<NetworkView> networkView;
    std::shared_ptr<Texture> Livery;           ///< the truck's livery when the encoder was made
    std::shared_ptr<Texture2D> StreamTexture;  ///< the picture to send; none until prepared
    int VehicleID = 0;                         ///< read from "VehicleID"
    std::string pathImage;                     ///< the custom livery file
    int Quality = 40;                          ///< JPEG quality, 1 to 100
    ImageCodec::ChromaSubsampling ChromaSubsampling = ImageCodec::ChromaSubsampling::Chroma420;
    float StreamFPS = 20.0f;                   ///< encoding attempts per second (real time)
    bool ignoreSimilarTexture = true;
    int similarByteSizeThreshold = 8;          ///< bytes: closer encoded sizes count as the same picture
    bool GZipMode = false;
    bool OutputAsChunks = true;
    uint16_t label = LiveryStream::kLabel;
    uint16_t dataID = 0;                       ///< the next picture's data id
    uint16_t maxID = LiveryStream::kMaxID;
    int chunkSize = LiveryStream::kChunkSize;  ///< payload bytes per chunk
    int maximumChunkSize = 2147482623;         ///< the chunk size when OutputAsChunks is off
    int lastRawDataByte = 0;                   ///< encoded size of the last picture, bytes
    float chunksPerSecond = 50.0f;             ///< chunks handed on per second at most (real time)
    Event<const Bytes&> OnDataByteReadyEvent;  ///< every chunk, in order
    int imagesSent = 0;                        ///< pictures cut into chunks since the truck was made

    void Start() override;
    void OnEnable() override;
    void Update() override;

    /// Reads the livery choice again and sends it as the next picture, even when its size is the
    /// last one's: the console's way to change a livery in a room. Only on the sending copy.
    void PrepareImage();
    /// Encodes the picture (once the worker is free) and queues its chunks: what the loop does.
    void EncodeNow();
    /// Chunks waiting for their turn.
    std::size_t queuedChunks() const { return queue_.size(); }
    /// Cuts an encoded picture into chunks with the next data id and queues them.
    void QueueChunks(const LiveryStream::Encoded& encoded);

    void Inspect(Inspector& inspector) override;

    struct Work;  ///< what a job leaves for the main thread

private:
    void Prepare();
    void Collect();
    void Deliver();

    bool sending_ = false;      ///< the owner's copy in an online game
    std::shared_ptr<Texture2D> encodedTexture_;  ///< the texture last encoded, at encodedVersion_
    uint64_t encodedVersion_ = 0;
    float sinceAttempt_ = 0.0f;
    float budget_ = 0.0f;
    std::shared_ptr<BackgroundJob> prepareJob_, encodeJob_;
    std::shared_ptr<Work> prepared_, encoded_;
    std::deque<Bytes> queue_;

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &TextureEncoder::VehicleID),
        InspectField("pathImage", &TextureEncoder::pathImage),
        InspectField("Quality", &TextureEncoder::Quality),
        InspectField("StreamFPS", &TextureEncoder::StreamFPS),
        InspectField("GZipMode", &TextureEncoder::GZipMode),
        InspectField("chunkSize", &TextureEncoder::chunkSize),
        InspectField("lastRawDataByte", &TextureEncoder::lastRawDataByte),
        InspectField("imagesSent", &TextureEncoder::imagesSent),
        InspectField("sending", &TextureEncoder::sending_),
        InspectField("networkView", &TextureEncoder::networkView),
        InspectField("ignoreSimilarTexture", &TextureEncoder::ignoreSimilarTexture),
        InspectField("similarByteSizeThreshold", &TextureEncoder::similarByteSizeThreshold),
        InspectField("OutputAsChunks", &TextureEncoder::OutputAsChunks),
        InspectField("maximumChunkSize", &TextureEncoder::maximumChunkSize),
        InspectField("chunksPerSecond", &TextureEncoder::chunksPerSecond));
};

}  // namespace kv
