#pragma once
// Streams are most of what a room relays, and every one has the same few fields: the bytes the
// general encoder writes for them differ from one message to the next only where the values
// sit. A layout records those places once per shape (which fields are set, how much data), so
// that the relay writes a stream by patching a copy and reads one by comparing the rest.
#include "protocol/Wire.h"

#include <flatbuffers/flatbuffers.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv::server {

/// The bytes wire::Encode writes for a stream of one shape, and where its values are in them.
struct StreamLayout {
    enum Field : uint8_t { kView = 1, kData = 2, kSender = 4, kTime = 8 };

    uint8_t fields = 0;         ///< the fields set (non-default) in this shape
    std::size_t dataSize = 0;   ///< the data's length (0 without data)
    std::vector<uint8_t> bytes; ///< an encoded message of the shape
    uint32_t viewAt = 0, senderAt = 0, timeAt = 0, dataAt = 0;  ///< 0: not in the shape
    /// The spans between the values: the same in every message of the shape.
    std::vector<std::pair<uint32_t, uint32_t>> fixed;

    static uint8_t FieldsOf(int viewId, std::size_t dataSize, int sender, double timestamp);
    static StreamLayout Of(uint8_t fields, std::size_t dataSize);
    bool Is(uint8_t f, std::size_t n) const { return !bytes.empty() && fields == f && dataSize == n; }
    /// True when `data` is a message of this shape: equal to `bytes` outside the values.
    bool Matches(const uint8_t* data, std::size_t size) const;
};

/// Writes stream messages byte for byte as wire::Encode does, from a few remembered layouts.
class StreamWriter {
public:
    /// The message, valid until the next Write.
    std::span<const uint8_t> Write(int viewId, std::span<const uint8_t> data, int sender, double timestamp);

private:
    std::array<StreamLayout, 4> layouts_;
    std::size_t nextLayout_ = 0;
    std::vector<uint8_t> out_;
};

/// Reads the stream in a packet that the decoder would take, in place. A packet of a remembered
/// shape is checked by comparing its fixed bytes with that shape's, which the full verifier
/// accepted; anything else goes through the full verifier, and a stream it accepts in our own
/// encoder's layout is remembered.
class StreamReader {
public:
    const wire::Stream* Read(const uint8_t* data, std::size_t size);

private:
    std::array<StreamLayout, 4> layouts_;
    std::size_t nextLayout_ = 0;
};

}  // namespace kv::server
