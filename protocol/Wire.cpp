/*
 * Turns protocol messages into packet bytes and back. Encode sends a livery chunk through its
 * small fixed frame and packs other bodies into a FlatBuffers Envelope. Decode looks at the first
 * byte to pick the matching path, and both paths end in an EnvelopeT, so callers handle one result
 * type. ToWire and FromWire convert single call or property values between the variant and the
 * schema's tagged ValueT.
 */
#include "protocol/Wire.h"

#include <flatbuffers/flatbuffers.h>

#include <algorithm>

namespace kv::wire {

namespace {

std::vector<uint8_t> EncodeLiveryFrame(const LiveryChunkT& m) {
    std::vector<uint8_t> out(kLiveryFrameHeader + m.data.size());
    out[0] = kLiveryFrameMark;
    out[1] = static_cast<uint8_t>(kWireVersion);
    auto view = static_cast<uint32_t>(m.view_id);
    // Writes the view id low byte first, whatever the machine's byte order: 1001 is 0x3E9 and
    // becomes E9 03 00 00. The cast to unsigned lets a negative id pass through its bit pattern.
    for (int i = 0; i < 4; ++i) out[2 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(view >> (8 * i));
    std::copy(m.data.begin(), m.data.end(), out.begin() + kLiveryFrameHeader);
    return out;
}

std::optional<EnvelopeT> DecodeLiveryFrame(const uint8_t* data, std::size_t size, std::string& why) {
    // Has to come before data[1] and the view id are read. A frame of exactly 6 bytes passes and
    // gives a chunk with no data.
    if (size < kLiveryFrameHeader) {
        why = "a livery frame of " + std::to_string(size) + " bytes, shorter than its header";
        return std::nullopt;
    }
    if (data[1] != kWireVersion) {
        why = "wire version " + std::to_string(data[1]) + ", expected " + std::to_string(kWireVersion);
        return std::nullopt;
    }
    uint32_t view = 0;
    // Starts at the highest byte and shifts down to the lowest, the reverse of the encoder: E9 03
    // 00 00 gives 1001 again.
    for (int i = 3; i >= 0; --i) view = (view << 8) | data[2 + i];
    LiveryChunkT m;
    m.view_id = static_cast<int32_t>(view);
    m.data.assign(data + kLiveryFrameHeader, data + size);
    EnvelopeT out;
    out.version = kWireVersion;
    out.body.Set(std::move(m));
    return out;
}

}  // namespace

std::vector<uint8_t> Encode(const BodyUnion& body) {
    if (body.type == Body::LiveryChunk && body.AsLiveryChunk()) return EncodeLiveryFrame(*body.AsLiveryChunk());
    flatbuffers::FlatBufferBuilder fbb(256);
    EnvelopeT env;
    env.version = kWireVersion;
    env.body = body;
    fbb.Finish(Envelope::Pack(fbb, &env), EnvelopeIdentifier());
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

std::optional<EnvelopeT> Decode(const uint8_t* data, std::size_t size, std::size_t maxSize, std::string& why) {
    if (!data || size == 0) {
        why = "empty packet";
        return std::nullopt;
    }
    if (size > maxSize) {
        why = "packet of " + std::to_string(size) + " bytes, over the " + std::to_string(maxSize) + " byte limit";
        return std::nullopt;
    }
    // The mark is tested before the verifier runs, since a livery frame is not a FlatBuffer and
    // would fail verification.
    if (data[0] == kLiveryFrameMark) return DecodeLiveryFrame(data, size, why);
    // Depth and table counts bounded far below the defaults: no message nests deeper than 4.
    flatbuffers::Verifier verifier(data, size, /*max_depth*/ 16, /*max_tables*/ 4096);
    if (!VerifyEnvelopeBuffer(verifier)) {
        why = "not a well-formed packet";
        return std::nullopt;
    }
    const Envelope* env = GetEnvelope(data);
    if (env->version() != kWireVersion) {
        why = "wire version " + std::to_string(env->version()) + ", expected " + std::to_string(kWireVersion);
        return std::nullopt;
    }
    if (env->body_type() == Body::NONE) {
        why = "packet without a message";
        return std::nullopt;
    }
    EnvelopeT out;
    env->UnPackTo(&out);
    // The verifier accepts a union tag it does not know, and unpacking such a tag leaves no value.
    // Callers may therefore rely on a returned body having one.
    if (out.body.type == Body::NONE || !out.body.value) {
        why = "unknown message type";
        return std::nullopt;
    }
    return out;
}

std::unique_ptr<ValueT> ToWire(const WireValue& v) {
    auto out = std::make_unique<ValueT>();
    switch (v.index()) {
        // The case numbers are positions in WireValue, so reordering the variant means changing
        // this switch and the std::get indexes with it.
        case 0: out->type = ValueType::Int; out->i = std::get<0>(v); break;
        case 1: out->type = ValueType::Float; out->f = std::get<1>(v); break;
        case 2: out->type = ValueType::Bool; out->b = std::get<2>(v); break;
        case 3: out->type = ValueType::String; out->s = std::get<3>(v); break;
        default: out->type = ValueType::Bytes; out->data = std::get<4>(v); break;
    }
    return out;
}

std::optional<WireValue> FromWire(const ValueT& v) {
    switch (v.type) {
        case ValueType::Int: return WireValue(v.i);
        case ValueType::Float: return WireValue(v.f);
        case ValueType::Bool: return WireValue(v.b);
        case ValueType::String: return WireValue(v.s);
        case ValueType::Bytes: return WireValue(v.data);
    }
    // Reached when the tag read from a packet is outside the enum, which verification does not
    // check.
    return std::nullopt;
}

std::size_t ValueLength(const WireValue& v) {
    // Counts bytes, not characters: a two-byte UTF-8 letter counts as 2. Numbers and booleans
    // count as 0.
    if (auto* s = std::get_if<std::string>(&v)) return s->size();
    if (auto* b = std::get_if<std::vector<uint8_t>>(&v)) return b->size();
    return 0;
}

}  // namespace kv::wire
