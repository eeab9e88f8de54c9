#pragma once
// The livery stream's chunks: the encoded picture (a JPEG, GZIP-compressed when the flag says
// so) cut into pieces, each behind a 15-byte header, all integers little-endian:
//
//   offset size field
//        0    2 label              1001: this stream
//        2    2 data id            the picture's number; after maxID comes 0
//        4    4 data length        the whole encoded picture, bytes (signed)
//        8    4 offset             where this chunk's payload goes in it (signed)
//       12    1 compression flag   1: GZIP, 0: plain
//       13    1 colour reduction   0 from our encoder
//       14    1 reserved           0
//       15    n payload
//
// ChunkAssembler puts a picture back together from chunks that come from the network, so it
// trusts nothing: every size is bounded, a picture is taken only as one run of chunks in
// ascending offset order with no gap, and whatever breaks that run is thrown away whole.
#include "platform/image_codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::LiveryStream {

using Bytes = std::vector<uint8_t>;

inline constexpr std::size_t kHeaderSize = 15;
inline constexpr uint16_t kLabel = 1001;
inline constexpr uint16_t kMaxID = 1024;    ///< the last data id before it wraps to 0
inline constexpr int kChunkSize = 1400;     ///< payload bytes a chunk carries at most
// What a reader accepts. A 1024 x 1024 livery encodes to well under a megabyte.
inline constexpr int kMaxPayload = kChunkSize;            ///< bytes in one chunk
inline constexpr int kMaxImageBytes = 4 * 1024 * 1024;    ///< an encoded picture, and a GZIP one inflated
inline constexpr int kMaxSide = 2048;                     ///< a decoded picture's width and height, pixels
inline constexpr int kMinSide = 9;                        ///< narrower decodes are refused as wrong data

struct ChunkHeader {
    uint16_t label = kLabel;
    uint16_t dataID = 0;
    int32_t dataLength = 0;
    int32_t offset = 0;
    bool compressed = false;
    uint8_t colorReductionLevel = 0;
};

void WriteHeader(const ChunkHeader& header, uint8_t* out);
/// The header of a chunk, checked against the bounds above; nullopt with `why` when it is too
/// short, carries another label, or announces sizes a picture cannot have.
std::optional<ChunkHeader> ReadHeader(std::span<const uint8_t> chunk, std::string& why);

/// The encoded picture cut into chunks of at most `chunkSize` payload bytes, in ascending
/// offset order; the last carries what is left (a full chunk when the length divides evenly).
std::vector<Bytes> Cut(std::span<const uint8_t> encoded, uint16_t label, uint16_t dataID, bool compressed,
                       int chunkSize);
/// The data id after `id`: one more, or 0 after `maxID`.
uint16_t NextDataID(uint16_t id, uint16_t maxID = kMaxID);

/// What the encoder makes of one picture: its JPEG size (for the similar-size test) and the
/// bytes that travel (the JPEG, or its GZIP form).
struct Encoded {
    int jpegBytes = 0;
    Bytes bytes;
    std::string error;  ///< empty on success
};
Encoded Encode(const ImageCodec::Pixels& pixels, int quality, ImageCodec::ChromaSubsampling chroma, bool gzip);

/// A picture's bytes back to RGB pixels, with every bound applied; nullopt with `why` on failure.
std::optional<ImageCodec::Pixels> Decode(std::span<const uint8_t> bytes, bool compressed, std::string& why);

class ChunkAssembler {
public:
    enum class Result {
        Ignored,    ///< not a chunk of this stream (too short, another label)
        Refused,    ///< a header or size beyond the bounds; nothing changed
        Taken,      ///< added to the picture being assembled
        Complete,   ///< the picture is whole: take it with TakeImage
        Discarded,  ///< it broke the run: the picture being assembled and this chunk are thrown away
    };
    // Whatever the result, a non-empty `why` names what was thrown away or refused: a picture
    // abandoned because a chunk of the next one began is told so beside Taken or Complete.

    explicit ChunkAssembler(uint16_t label = kLabel) : label_(label) {}

    /// Takes one chunk.
    Result Take(std::span<const uint8_t> chunk, std::string& why);
    /// The whole picture after Complete (then the assembler is empty again).
    Bytes TakeImage();
    /// Throws away what is being assembled.
    void Reset();

    uint16_t dataID() const { return dataID_; }
    int dataLength() const { return dataLength_; }
    int receivedLength() const { return static_cast<int>(buffer_.size()); }
    bool compressed() const { return compressed_; }
    uint8_t colorReductionLevel() const { return colorReductionLevel_; }
    bool assembling() const { return assembling_; }

private:
    uint16_t label_;
    uint16_t dataID_ = 0;
    int dataLength_ = 0;
    bool compressed_ = false;
    uint8_t colorReductionLevel_ = 0;
    bool assembling_ = false;
    Bytes buffer_;
    Bytes complete_;
};

}  // namespace kv::LiveryStream
