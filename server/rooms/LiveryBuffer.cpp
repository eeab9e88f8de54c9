/*
 * Turns livery messages into tags and decides which buffered ones a newer one replaces. Calls are
 * tagged by name and chunks by their checked header; KeepLatestLivery then compares the tags
 * through Supersedes.
 */
#include "server/rooms/LiveryBuffer.h"

namespace kv::server {

namespace {

constexpr std::size_t kChunkHeader = 15;
constexpr uint16_t kLiveryLabel = 1001;
constexpr int32_t kMaxPicture = 4 * 1024 * 1024;  // bytes, as the game's reader allows

// Assembles a little-endian number from its highest byte down: bytes E9 03 give 0x03E9. It checks
// no bounds, so the caller tests the size first.
uint32_t Little(std::span<const uint8_t> b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

}  // namespace

LiveryTag LiveryTagOfCall(const std::string& name) {
    return name == "RPC_Livery_Default" ? LiveryTag{LiveryTag::Kind::Default} : LiveryTag{};
}

std::optional<LiveryTag> ReadLiveryChunk(std::span<const uint8_t> chunk, std::string& why) {
    if (chunk.size() < kChunkHeader || Little(chunk, 0, 2) != kLiveryLabel) {
        why = "a livery chunk without its header";
        return std::nullopt;
    }
    LiveryTag tag{LiveryTag::Kind::Chunk, static_cast<int>(Little(chunk, 2, 2)),
                  static_cast<int32_t>(Little(chunk, 4, 4)), static_cast<int32_t>(chunk.size() - kChunkHeader)};
    // Widened to 64 bits so that adding the payload cannot overflow. A 1015-byte chunk carries
    // 1000 bytes; at offset 3500 of a 4000-byte picture it would end at 4500 and is refused.
    auto offset = static_cast<int64_t>(static_cast<int32_t>(Little(chunk, 8, 4)));
    if (tag.length < 1 || tag.length > kMaxPicture || offset < 0 || offset + tag.payload > tag.length) {
        why = "a livery chunk for bytes " + std::to_string(offset) + " to " + std::to_string(offset + tag.payload) +
              " of a picture of " + std::to_string(tag.length) + " bytes";
        return std::nullopt;
    }
    return tag;
}

bool Supersedes(const LiveryTag& newer, const LiveryTag& older) {
    if (newer.kind == LiveryTag::Kind::None || older.kind == LiveryTag::Kind::None) return false;
    if (newer.kind == LiveryTag::Kind::Default) return true;
    // Chunks with the same picture id and length belong together, so they add up instead of
    // replacing each other.
    return older.kind == LiveryTag::Kind::Default || older.image != newer.image || older.length != newer.length;
}

}  // namespace kv::server
