#pragma once
// Which buffered livery messages a room keeps. A truck's livery travels as livery chunks (a
// message of their own, each one chunk of a picture with the picture's id in its header), or as
// the "RPC_Livery_Default" call (back to the template livery). A joiner only needs the truck's
// latest livery, so a new picture (or the default call) replaces every earlier livery message of
// the same view in the buffer.
//
// The server reads the chunk header itself and trusts nothing in it: a chunk that is malformed,
// or that would keep more bytes of one picture than the picture announces, is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::server {

/// A buffered message as livery keeping sees it.
struct LiveryTag {
    enum class Kind { None, Chunk, Default };
    Kind kind = Kind::None;
    int image = -1;        ///< a chunk's picture id
    int32_t length = 0;    ///< a chunk's picture size, bytes
    int32_t payload = 0;   ///< a chunk's payload, bytes
};

/// A buffered call's tag: Kind::Default for "RPC_Livery_Default", Kind::None for every other call.
LiveryTag LiveryTagOfCall(const std::string& name);

/// Reads a livery chunk (its 15-byte header and payload). Nullopt, with `why`, when the header is
/// malformed or announces impossible sizes.
std::optional<LiveryTag> ReadLiveryChunk(std::span<const uint8_t> chunk, std::string& why);

/// Whether `newer` (a message of the same view) makes the buffered `older` obsolete.
bool Supersedes(const LiveryTag& newer, const LiveryTag& older);

/// Makes room in a room's buffer (entries with `viewId` and `livery`) for the livery message
/// `tag` on view `viewId`: removes the messages it makes obsolete. False, with nothing removed,
/// when the chunk would buffer more bytes of its picture than the picture announced.
template <class Entry>
bool KeepLatestLivery(std::vector<Entry>& buffer, int viewId, const LiveryTag& tag) {
    if (tag.kind == LiveryTag::Kind::None) return true;
    int64_t kept = 0;
    for (const Entry& e : buffer)
        if (e.viewId == viewId && e.livery.kind == LiveryTag::Kind::Chunk && !Supersedes(tag, e.livery))
            kept += e.livery.payload;
    if (tag.kind == LiveryTag::Kind::Chunk && kept + tag.payload > tag.length) return false;
    std::erase_if(buffer, [&](const Entry& e) { return e.viewId == viewId && Supersedes(tag, e.livery); });
    return true;
}

}  // namespace kv::server
