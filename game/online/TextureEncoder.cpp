/*
 * Turns the owner's livery into a paced stream of chunks. Prepare fills StreamTexture, either
 * through a background read of the custom file or at once from the truck's own livery. Update then
 * collects finished jobs, starts an encode when one is due, and hands queued chunks to
 * OnDataByteReadyEvent within a time budget. Jobs write into a shared Work object, which the main
 * thread reads after isDone. Start decides whether this copy sends at all, and without that
 * decision Update and PrepareImage do nothing.
 */
#include "game/online/TextureEncoder.h"

#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"
#include "game/common/TextureHelper.h"
#include "game/customisation/LiveryImage.h"
#include "game/customisation/VehicleMod.h"
#include "platform/jobs.h"
#include "platform/prefs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv {

// ReadLivery fills pixels or error; the encode job fills encoded, which carries an error text of
// its own. No lock guards it: the worker writes first, and Collect reads once the job is done.
struct TextureEncoder::Work {
    ImageCodec::Pixels pixels;
    LiveryStream::Encoded encoded;
    std::string error;
};

namespace {

// Reads and scales a custom livery file; runs on the worker.
void ReadLivery(const std::string& path, TextureEncoder::Work& out);

}  // namespace

void TextureEncoder::Start() {
    if (!vehicleMod) vehicleMod = GetComponent<VehicleMod>();
    if (!networkView) networkView = GetComponent<NetworkView>();
    if (vehicleMod) Livery = vehicleMod->Livery ? vehicleMod->Livery : vehicleMod->templateLivery;
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    // Other copies never encode; offline, and in the menu, there is nobody to send to.
    if (!networkView || !networkView->isMine || !IsOnlineMode() || !Network::InRoom()) return;
    sending_ = true;
    Prepare();
}

void TextureEncoder::OnEnable() {
    // Both resets are needed to send the same picture again: the cleared texture lets EncodeNow
    // encode it, and the zero size keeps QueueChunks from taking it for a similar one.
    lastRawDataByte = 0;
    encodedTexture_.reset();
}

void TextureEncoder::PrepareImage() {
    if (!sending_) return;
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    OnEnable();
    StreamTexture.reset();  // the old picture is not sent again meanwhile
    Prepare();
}

void TextureEncoder::Prepare() {
    std::string key = PrefKeys::Indexed(PrefKeys::Livery, VehicleID);
    if (Prefs().HasKey(key)) {
        pathImage = Prefs().GetString(key);
        // A new Work for each read: if PrepareImage is called during a read, the older job
        // finishes into its own object, which is no longer looked at.
        prepared_ = std::make_shared<Work>();
        prepareJob_ = BackgroundJob::Run([path = pathImage, out = prepared_] { ReadLivery(path, *out); });
        return;
    }
    // The cast gives null for a missing livery as well as for another texture type. StreamTexture
    // then stays empty and EncodeNow has nothing to do.
    auto* livery = dynamic_cast<Texture2D*>(Livery.get());
    if (!livery || !livery->isReadable()) {
        Log::Warning("[TextureEncoder] The livery of {} is not a readable texture; nothing to encode",
                     gameObject()->name());
        return;
    }
    // The truck's own livery keeps its width and height, unlike a custom file, which becomes a
    // kStreamSide square.
    StreamTexture = TextureHelper::FromPixels(
        TextureHelper::ScalePixels(TextureHelper::RawPixels(*livery), livery->width(), livery->height(), 4),
        livery->name);
}

void TextureEncoder::Update() {
    if (!sending_) return;
    // Collecting first lets a picture that has just been read start encoding in the same frame,
    // and lets finished chunks reach Deliver below without a frame's delay.
    Collect();
    sinceAttempt_ += Time::unscaledDeltaTime();
    // At 20 attempts per second this is due every 0.05 s. Zero or less means every frame, and the
    // test order avoids dividing by zero.
    if (StreamFPS <= 0.0f || sinceAttempt_ >= 1.0f / StreamFPS) {
        sinceAttempt_ = 0.0f;
        EncodeNow();
    }
    Deliver();
}

void TextureEncoder::EncodeNow() {
    if (!StreamTexture || encodeJob_) return;
    const Texture2D& t = *StreamTexture;
    if (!t.isReadable()) return;
    std::size_t area = static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height());
    // Bytes per pixel: 1024 x 1024 pixels with 4,194,304 bytes give 4.
    std::size_t stride = t.data().size() / area;
    if (stride != 3 && stride != 4) {
        Log::Warning("unsupported stride count: {}, only RGB24(stride: 3) and RGBA32(stride: 4) are supported", stride);
        return;
    }
    // Unchanged: it would encode to the same size and be dropped as similar.
    if (StreamTexture == encodedTexture_ && t.version() == encodedVersion_) return;
    // Noted before the result is known, so a picture that fails to encode is not tried again until
    // it changes or OnEnable clears this. Holding the pointer also keeps a new texture from
    // getting the same address and passing for the old one.
    encodedTexture_ = StreamTexture;
    encodedVersion_ = t.version();
    encoded_ = std::make_shared<Work>();
    // The settings are captured by value: changing Quality during a job affects the next picture,
    // not this one.
    encodeJob_ = BackgroundJob::Run([pixels = TextureHelper::RawPixels(t), quality = Quality, chroma = ChromaSubsampling,
                                     gzip = GZipMode, out = encoded_] {
        out->encoded = LiveryStream::Encode(pixels, quality, chroma, gzip);
    });
}

void TextureEncoder::Collect() {
    if (prepareJob_ && prepareJob_->isDone()) {
        prepareJob_.reset();
        auto work = std::move(prepared_);
        if (!work->error.empty())
            Log::Error("[TextureEncoder] {}", work->error);
        else
            StreamTexture = TextureHelper::FromPixels(std::move(work->pixels), "StreamTexture");
    }
    if (encodeJob_ && encodeJob_->isDone()) {
        encodeJob_.reset();
        auto work = std::move(encoded_);
        if (!work->encoded.error.empty())
            Log::Error("[TextureEncoder] The livery could not be encoded: {}", work->encoded.error);
        else
            QueueChunks(work->encoded);
    }
}

void TextureEncoder::QueueChunks(const LiveryStream::Encoded& encoded) {
    // With a last size of 120000 and a threshold of 8, 120007 is dropped and 120008 is sent. The
    // size is stored in either case, so the comparison is with the last picture encoded, not the
    // last one sent.
    bool similar = ignoreSimilarTexture && std::abs(encoded.jpegBytes - lastRawDataByte) < similarByteSizeThreshold;
    lastRawDataByte = encoded.jpegBytes;
    if (similar) return;
    int size = OutputAsChunks ? chunkSize : maximumChunkSize;
    for (auto& chunk : LiveryStream::Cut(encoded.bytes, label, dataID, GZipMode, size)) queue_.push_back(std::move(chunk));
    dataID = LiveryStream::NextDataID(dataID, maxID);
    ++imagesSent;
}

void TextureEncoder::Deliver() {
    // At 50 chunks per second a 0.016 s frame adds 0.8: the first sends nothing, the second
    // reaches 1.6, sends one and carries 0.6 over. The cap limits what an idle time can save up to
    // one second's worth, and never falls below 1, or a rate such as 0.5 could never send. A rate
    // of zero or less releases the whole queue.
    if (chunksPerSecond <= 0.0f) budget_ = static_cast<float>(queue_.size());
    else budget_ = std::min(budget_ + chunksPerSecond * Time::unscaledDeltaTime(), std::max(1.0f, chunksPerSecond));
    while (budget_ >= 1.0f && !queue_.empty()) {
        Bytes chunk = std::move(queue_.front());
        queue_.pop_front();
        budget_ -= 1.0f;
        OnDataByteReadyEvent.Invoke(chunk);
    }
}

void TextureEncoder::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("StreamTexture", StreamTexture ? std::to_string(StreamTexture->width()) + " x " +
                                                  std::to_string(StreamTexture->height())
                                            : std::string());
    in.Field("dataID", static_cast<int>(dataID));
    in.Field("queuedChunks", static_cast<int>(queue_.size()));
    in.Bind("PrepareImage", this, &TextureEncoder::PrepareImage);
}

namespace {

void ReadLivery(const std::string& path, TextureEncoder::Work& out) {
    namespace fs = std::filesystem;
    // With an error_code, file_size reports a missing file through ec instead of throwing on the
    // worker. Failures are left in out.error for Collect to log.
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        out.error = "Cannot read the livery file " + path + ": " + ec.message();
        return;
    }
    // Checked before the file is read into memory.
    if (size > kMaxLiveryFileBytes) {
        out.error = "The livery file " + path + " is " + std::to_string(size) + " bytes, over the limit";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto picture = ImageCodec::DecodeImage(bytes, kMaxLiverySide, why);
    if (!picture) {
        out.error = "The livery file " + path + " cannot be decoded: " + why;
        return;
    }
    // Both sides are fixed, so the proportions are not kept: 2048 x 512 also becomes 1024 x 1024.
    out.pixels = TextureHelper::ScalePixels(*picture, TextureEncoder::kStreamSide, TextureEncoder::kStreamSide, 4);
}

}  // namespace

}  // namespace kv
