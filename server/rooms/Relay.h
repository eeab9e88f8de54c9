#pragma once
// The relay inside a room: networked objects, remote calls and state streams, and who may send
// them. Only an object's owner instantiates in its view range, destroys it, calls through it and
// streams it; scene views take calls from any member and streams from the master only. The
// server stamps the real sender and the time on what it relays, and keeps the buffered calls
// (a truck's latest livery only) for joiners.
#include "server/rooms/RelayStreams.h"
#include "server/rooms/ServerCore.h"

#include <flatbuffers/flatbuffers.h>

#include <span>

namespace kv::server {

/// A stream message as Encode writes it, built in `fbb` (cleared first, its memory kept): the
/// bytes stay valid until `fbb` is used again.
std::span<const uint8_t> EncodeStream(flatbuffers::FlatBufferBuilder& fbb, int viewId, std::span<const uint8_t> data,
                                      int sender, double timestamp);
/// The stream message in a packet that Decode would accept, read in place; null for any other.
const wire::Stream* VerifiedStream(const uint8_t* data, std::size_t size);

class Relay {
public:
    explicit Relay(ServerCore& core) : core_(core) {}

    Verdict OnInstantiate(Peer& p, wire::InstantiateT& m);
    Verdict OnDestroy(Peer& p, wire::DestroyT& m);
    Verdict OnRpc(Peer& p, wire::RpcT& m);
    Verdict OnStream(Peer& p, wire::StreamT& m);
    /// The same for a stream read in place (ReadStream) at `now`: most of the traffic, so not unpacked.
    Verdict OnStream(Peer& p, const wire::Stream& m, double now);
    /// The stream in a packet that Decode would accept, read in place; null for any other.
    const wire::Stream* ReadStream(const uint8_t* data, std::size_t size) { return reader_.Read(data, size); }

    /// Why `bytes` more of `sender`'s would not fit the buffers' budgets; empty when they fit.
    Verdict OverBudget(const Room& room, int sender, std::size_t bytes) const;

private:
    Verdict RelayStream(Peer& p, int viewId, std::span<const uint8_t> data, double now);
    Verdict Buffer(Peer& p, wire::RpcT& m);

    ServerCore& core_;
    StreamWriter writer_;  ///< streams are most of the traffic: written from a layout, no allocation each
    StreamReader reader_;
};

}  // namespace kv::server
