/*
 * Writes and reads stream messages through remembered layouts instead of the general encoder and
 * verifier. StreamLayout::Of encodes a sample of a shape and notes where its values sit; the
 * writer copies that sample and patches the values in, and the reader accepts a packet that equals
 * it everywhere else. Writer and reader each hold their own few layouts and replace them in turn.
 */
#include "server/rooms/RelayStreams.h"

#include "server/rooms/Relay.h"

#include <algorithm>
#include <cstring>

namespace kv::server {

using namespace kv::wire;

namespace {

// Zero can stand for "absent" because a finished buffer begins with its root offset, so no value
// sits there.
uint32_t OffsetIn(const std::vector<uint8_t>& bytes, const uint8_t* at) {
    return at ? static_cast<uint32_t>(at - bytes.data()) : 0;
}

// A generated table is a flatbuffers::Table underneath; its fields' places are read through it.
const uint8_t* FieldAddress(const Stream& s, flatbuffers::voffset_t field) {
    return reinterpret_cast<const flatbuffers::Table&>(s).GetAddressOf(field);
}

}  // namespace

// The encoder leaves out fields at their defaults, so a zero is a different shape.
uint8_t StreamLayout::FieldsOf(int viewId, std::size_t dataSize, int sender, double timestamp) {
    // View 7 with 12 bytes of data, sender 0 and a time set gives 1 + 2 + 8 = 11.
    return static_cast<uint8_t>((viewId != 0 ? kView : 0) | (dataSize != 0 ? kData : 0) | (sender != 0 ? kSender : 0) |
                                (timestamp != 0.0 ? kTime : 0));
}

StreamLayout StreamLayout::Of(uint8_t fields, std::size_t dataSize) {
    StreamLayout l;
    l.fields = fields;
    l.dataSize = fields & kData ? dataSize : 0;
    StreamT m;
    // Any non-default value will do: it makes the encoder write the field, and its bytes are left
    // out of the comparison.
    m.view_id = fields & kView ? 1 : 0;
    m.data.assign(l.dataSize, 0);
    m.sender = fields & kSender ? 1 : 0;
    m.timestamp = fields & kTime ? 1.0 : 0.0;
    l.bytes = Encode(std::move(m));
    const Stream& s = *GetEnvelope(l.bytes.data())->body_as_Stream();
    l.viewAt = OffsetIn(l.bytes, FieldAddress(s, Stream::VT_VIEW_ID));
    l.senderAt = OffsetIn(l.bytes, FieldAddress(s, Stream::VT_SENDER));
    l.timeAt = OffsetIn(l.bytes, FieldAddress(s, Stream::VT_TIMESTAMP));
    l.dataAt = s.data() ? OffsetIn(l.bytes, s.data()->data()) : 0;
    std::vector<std::pair<uint32_t, uint32_t>> values;
    if (l.viewAt) values.emplace_back(l.viewAt, l.viewAt + 4);
    if (l.senderAt) values.emplace_back(l.senderAt, l.senderAt + 4);
    if (l.timeAt) values.emplace_back(l.timeAt, l.timeAt + 8);
    if (l.dataAt) values.emplace_back(l.dataAt, l.dataAt + static_cast<uint32_t>(l.dataSize));
    // The gaps are found in one pass from the front, which needs the values in the order they lie
    // in the buffer.
    std::sort(values.begin(), values.end());
    uint32_t from = 0;
    // Values at 20-24 and 40-44 in 64 bytes leave 0-20, 24-40 and 44-64 as fixed, the last added
    // after the loop.
    for (auto [begin, end] : values) {
        if (begin > from) l.fixed.emplace_back(from, begin);
        from = end;
    }
    if (from < l.bytes.size()) l.fixed.emplace_back(from, static_cast<uint32_t>(l.bytes.size()));
    return l;
}

bool StreamLayout::Matches(const uint8_t* data, std::size_t size) const {
    // Equal sizes keep the comparisons below within both buffers; a slot not yet filled has no
    // bytes and matches nothing.
    if (size != bytes.size() || bytes.empty()) return false;
    for (auto [from, to] : fixed)
        if (std::memcmp(data + from, bytes.data() + from, to - from) != 0) return false;
    return true;
}

std::span<const uint8_t> StreamWriter::Write(int viewId, std::span<const uint8_t> data, int sender, double timestamp) {
    uint8_t fields = StreamLayout::FieldsOf(viewId, data.size(), sender, timestamp);
    auto it = std::find_if(layouts_.begin(), layouts_.end(), [&](const StreamLayout& l) { return l.Is(fields, data.size()); });
    if (it == layouts_.end()) {
        // The oldest slot gives way: with four slots, the fifth new shape replaces the first.
        it = layouts_.begin() + static_cast<std::ptrdiff_t>(nextLayout_++ % layouts_.size());
        *it = StreamLayout::Of(fields, data.size());
    }
    const StreamLayout& l = *it;
    out_.assign(l.bytes.begin(), l.bytes.end());
    if (l.viewAt) flatbuffers::WriteScalar<int32_t>(out_.data() + l.viewAt, viewId);
    if (l.senderAt) flatbuffers::WriteScalar<int32_t>(out_.data() + l.senderAt, sender);
    if (l.timeAt) flatbuffers::WriteScalar<double>(out_.data() + l.timeAt, timestamp);
    if (l.dataAt) std::memcpy(out_.data() + l.dataAt, data.data(), data.size());
    return out_;
}

const Stream* StreamReader::Read(const uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > kMaxClientPacket) return nullptr;
    // The fixed bytes include the offsets and the data's length, so a packet equal in them has the
    // structure already verified and can be read at once.
    for (const StreamLayout& l : layouts_)
        if (l.Matches(data, size)) return GetEnvelope(data)->body_as_Stream();
    const Stream* s = VerifiedStream(data, size);
    if (!s) return nullptr;
    // Remember its shape only as our encoder lays it out: a stranger layout is verified each time.
    std::size_t n = s->data() ? s->data()->size() : 0;
    uint8_t fields = StreamLayout::FieldsOf(s->view_id(), n, s->sender(), s->timestamp());
    bool known = std::any_of(layouts_.begin(), layouts_.end(), [&](const StreamLayout& l) { return l.Is(fields, n); });
    if (!known) {
        StreamLayout l = StreamLayout::Of(fields, n);
        // The same fields can be laid out differently by another encoder; such a packet is still
        // returned, but its shape is not stored.
        if (l.Matches(data, size)) layouts_[nextLayout_++ % layouts_.size()] = std::move(l);
    }
    return s;
}

}  // namespace kv::server
