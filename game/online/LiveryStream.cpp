/*
 * Cuts an encoded picture into chunks with headers and rebuilds it on the other side. The sender
 * calls Encode, then Cut; the receiver feeds each chunk to ChunkAssembler::Take, fetches the bytes
 * with TakeImage after Complete, and passes them to Decode. ReadHeader checks each chunk by
 * itself, while Take checks that it continues the picture in progress.
 */
#include "game/online/LiveryStream.h"

#include <algorithm>

namespace kv::LiveryStream {

namespace {

// Built byte by byte, so the result depends on neither the machine's byte order nor alignment: E9
// 03 reads as 0x03E9, which is 1001.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t Read32(const uint8_t* p) {
    // Each byte is widened to unsigned first; shifting the top one as a signed int could run into
    // the sign bit.
    return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}
void Write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Write32(uint8_t* p, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// `out` must have room for kHeaderSize bytes.
void WriteHeader(const ChunkHeader& h, uint8_t* out) {
    Write16(out, h.label);
    Write16(out + 2, h.dataID);
    Write32(out + 4, h.dataLength);
    Write32(out + 8, h.offset);
    out[12] = h.compressed ? 1 : 0;
    out[13] = h.colorReductionLevel;
    out[14] = 0;
}

std::optional<ChunkHeader> ReadHeader(std::span<const uint8_t> chunk, std::string& why) {
    if (chunk.size() < kHeaderSize) {
        why = "a chunk of " + std::to_string(chunk.size()) + " bytes is shorter than its 15-byte header";
        return std::nullopt;
    }
    const uint8_t* p = chunk.data();
    ChunkHeader h{Read16(p), Read16(p + 2), Read32(p + 4), Read32(p + 8), p[12] == 1, p[13]};
    // Held in 64 bits so that offset + payload below cannot overflow, even with an offset near the
    // 32-bit limit.
    auto payload = static_cast<int64_t>(chunk.size() - kHeaderSize);
    // The first failed check gives the reason. For a picture of 3000 bytes, a chunk at offset 2800
    // may carry 200 bytes; with 201 it would end past the picture and is refused.
    if (h.label != kLabel) why = "label " + std::to_string(h.label) + " is not the livery stream's";
    else if (p[12] > 1) why = "compression flag " + std::to_string(p[12]);
    else if (h.dataLength < 1 || h.dataLength > kMaxImageBytes)
        why = "a picture of " + std::to_string(h.dataLength) + " bytes (at most " + std::to_string(kMaxImageBytes) + ")";
    else if (payload > kMaxPayload)
        why = "a payload of " + std::to_string(payload) + " bytes (at most " + std::to_string(kMaxPayload) + ")";
    else if (h.offset < 0 || h.offset >= h.dataLength || h.offset + payload > h.dataLength)
        why = "bytes " + std::to_string(h.offset) + " to " + std::to_string(h.offset + payload) + " of a picture of " +
              std::to_string(h.dataLength) + " bytes";
    else return h;
    return std::nullopt;
}

std::vector<Bytes> Cut(std::span<const uint8_t> encoded, uint16_t label, uint16_t dataID, bool compressed,
                       int chunkSize) {
    std::vector<Bytes> chunks;
    if (encoded.empty() || chunkSize < 1) return chunks;
    std::size_t size = static_cast<std::size_t>(chunkSize);
    // Rounds up: 3000 bytes at 1400 a chunk give 4399 / 1400 = 3 chunks, with payloads of 1400,
    // 1400 and 200.
    chunks.reserve((encoded.size() + size - 1) / size);
    for (std::size_t offset = 0; offset < encoded.size(); offset += size) {
        std::size_t n = std::min(size, encoded.size() - offset);
        Bytes chunk(kHeaderSize + n);
        WriteHeader({label, dataID, static_cast<int32_t>(encoded.size()), static_cast<int32_t>(offset), compressed, 0},
                    chunk.data());
        std::copy_n(encoded.begin() + static_cast<std::ptrdiff_t>(offset), n, chunk.begin() + kHeaderSize);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

uint16_t NextDataID(uint16_t id, uint16_t maxID) {
    // Computed as int, so that 65535 + 1 does not wrap to 0 before the comparison. With the
    // default limit, 1023 gives 1024 and 1024 gives 0.
    int next = id + 1;
    return next > maxID ? uint16_t{0} : static_cast<uint16_t>(next);
}

Encoded Encode(const ImageCodec::Pixels& pixels, int quality, ImageCodec::ChromaSubsampling chroma, bool gzip) {
    Encoded out;
    out.bytes = ImageCodec::EncodeJpeg(pixels, quality, chroma, out.error);
    // Measured before compression, which replaces the bytes.
    out.jpegBytes = static_cast<int>(out.bytes.size());
    if (gzip && !out.bytes.empty()) out.bytes = ImageCodec::Gzip(out.bytes);
    // Empty bytes without a message from the JPEG step are put down to the compression.
    if (out.bytes.empty() && out.error.empty()) out.error = "GZIP compression failed";
    return out;
}

std::optional<ImageCodec::Pixels> Decode(std::span<const uint8_t> bytes, bool compressed, std::string& why) {
    if (!compressed) return ImageCodec::DecodeJpeg(bytes, kMaxSide, why);
    // The limit applies to the inflated size, since a small compressed input can expand to far
    // more.
    auto inflated = ImageCodec::Gunzip(bytes, kMaxImageBytes, why);
    if (!inflated) return std::nullopt;
    return ImageCodec::DecodeJpeg(*inflated, kMaxSide, why);
}

// ---------------------------------------------------------------------------------------------

ChunkAssembler::Result ChunkAssembler::Take(std::span<const uint8_t> chunk, std::string& why) {
    why.clear();
    // Sorts out other streams' chunks before the full check, so that they come back as Ignored and
    // not as Refused. ReadHeader is called here just to fill in `why`.
    if (chunk.size() < kHeaderSize || Read16(chunk.data()) != label_) {
        ReadHeader(chunk, why);
        return Result::Ignored;
    }
    auto header = ReadHeader(chunk, why);
    if (!header) return Result::Refused;
    // A chunk of the picture in progress must repeat its length and flag and start exactly where
    // the buffer ends. With 1400 bytes held, offset 1400 continues the run; 2800 (a gap) or 0 (a
    // repeat) discards the picture.
    if (assembling_ && header->dataID == dataID_) {
        if (header->dataLength != dataLength_ || header->compressed != compressed_ ||
            header->offset != receivedLength()) {
            why = "image " + std::to_string(dataID_) + ": a chunk at byte " + std::to_string(header->offset) +
                  " after " + std::to_string(receivedLength()) + " of " + std::to_string(dataLength_) +
                  " bytes (a chunk missing or out of order); the image is discarded";
            Reset();
            return Result::Discarded;
        }
    } else {
        if (assembling_)
            why = "image " + std::to_string(dataID_) + " abandoned at " + std::to_string(receivedLength()) + " of " +
                  std::to_string(dataLength_) + " bytes: image " + std::to_string(header->dataID) + " began";
        Reset();
        dataID_ = header->dataID;
        // After a discard, the remaining chunks of that picture land here and are dropped too,
        // until a chunk with offset 0 starts a new run.
        if (header->offset != 0) {
            if (!why.empty()) why += "; ";
            why += "image " + std::to_string(dataID_) + ": a chunk at byte " + std::to_string(header->offset) +
                   " without the image's start; dropped";
            return Result::Discarded;
        }
        assembling_ = true;
        dataLength_ = header->dataLength;
        compressed_ = header->compressed;
        colorReductionLevel_ = header->colorReductionLevel;
    }
    buffer_.insert(buffer_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(kHeaderSize), chunk.end());
    // The buffer cannot grow past dataLength_: the chunk starts at the buffer's end, and
    // ReadHeader has checked that it stops within the picture.
    if (buffer_.size() < static_cast<std::size_t>(dataLength_)) return Result::Taken;
    // Moved out before Reset, which clears the buffer for the next picture.
    complete_ = std::move(buffer_);
    Reset();
    return Result::Complete;
}

Bytes ChunkAssembler::TakeImage() { return std::move(complete_); }

// The id, length and flags stay as they were, so the accessors still describe the last picture
// after Complete or Discarded. A completed picture not yet taken is kept as well.
void ChunkAssembler::Reset() {
    assembling_ = false;
    buffer_.clear();
}

}  // namespace kv::LiveryStream
