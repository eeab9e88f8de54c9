#pragma once
// The room protocol's packets: encoding, and decoding of untrusted bytes. A packet is one
// FlatBuffers Envelope; Decode runs the FlatBuffers verifier (every offset, length and union
// checked against the buffer) and the version check before anything reads a field.
//
// A livery chunk is the one message that travels in a frame of its own: the chunks are most of
// what a room carries when a truck with its own livery comes, and an Envelope round one costs
// 57 bytes a chunk of 1,215 (4.7 %; the frame: 6). Its frame, integers little-endian:
//
//   offset size field
//        0    1 kLiveryFrameMark
//        1    1 wire version        the low byte of kWireVersion
//        2    4 view id             signed
//        6    n the chunk           its 15-byte header and payload, as the game made them
//
// An Envelope never begins with the mark: its first four bytes are the offset of its root table,
// a multiple of 4. Encode and Decode take the frame to and from a LiveryChunk body, so the rest
// of the code sees one more message kind. The frame goes on the reliable channel, in order with
// the calls and objects around it.
#include "kestrovan_generated.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kv::wire {

/// Bumped on any change an older peer would misread; peers of another version are refused.
/// 2: livery chunks in their own frame instead of "RPC_SendMessage" calls.
inline constexpr uint16_t kWireVersion = 2;
static_assert(kWireVersion < 256, "the livery frame carries the version in one byte");
inline constexpr uint8_t kLiveryFrameMark = 0xC1;
inline constexpr std::size_t kLiveryFrameHeader = 6;  ///< bytes before the chunk
/// Largest packet a client may send (bytes): one UDP datagram on common links, unfragmented.
inline constexpr std::size_t kMaxClientPacket = 1372;
/// Largest packet a client accepts from the server (room lists and joins may be long).
inline constexpr std::size_t kMaxServerPacket = 64 * 1024;

// Bounds every peer keeps; the server refuses what exceeds them.
inline constexpr std::size_t kMaxNickLength = 32;       ///< bytes
inline constexpr std::size_t kMaxRoomNameLength = 32;   ///< bytes
inline constexpr std::size_t kMaxPasswordLength = 32;   ///< bytes
inline constexpr std::size_t kMaxKeyLength = 32;        ///< property keys, bytes
inline constexpr std::size_t kMaxProperties = 16;       ///< per message
inline constexpr std::size_t kMaxRpcNameLength = 48;    ///< bytes
inline constexpr std::size_t kMaxRpcArgs = 16;
inline constexpr std::size_t kMaxStringValue = 512;     ///< a string argument or property, bytes
inline constexpr std::size_t kMaxTemplateName = 64;     ///< bytes
inline constexpr int kMaxViewsPerObject = 16;
inline constexpr int kViewsPerActor = 1000;             ///< actor n owns view ids n*1000 .. n*1000+999
inline constexpr int kEnetChannels = 2;                 ///< 0: reliable, ordered; 1: streams
inline constexpr uint8_t kChannelReliable = 0;
inline constexpr uint8_t kChannelStream = 1;

/// The values calls and properties carry (the same variant as the game's NetValue).
using WireValue = std::variant<int32_t, float, bool, std::string, std::vector<uint8_t>>;

std::vector<uint8_t> Encode(const BodyUnion& body);
template <class T>
std::vector<uint8_t> Encode(T message) {
    BodyUnion body;
    body.Set(std::move(message));
    return Encode(body);
}

/// Verifies and unpacks a packet. On failure: nullopt and `why` says what was wrong.
std::optional<EnvelopeT> Decode(const uint8_t* data, std::size_t size, std::size_t maxSize, std::string& why);

std::unique_ptr<ValueT> ToWire(const WireValue& v);
/// Nullopt for a value whose type tag is unknown.
std::optional<WireValue> FromWire(const ValueT& v);
/// The length a value counts against the bounds (strings and byte arrays), in bytes.
std::size_t ValueLength(const WireValue& v);

}  // namespace kv::wire
