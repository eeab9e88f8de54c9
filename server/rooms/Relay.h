#pragma once
// The relay inside a room: networked objects, remote calls and state streams, and who may send
// them. Only an object's owner instantiates in its view range, destroys it, calls through it and
// streams it; scene views take calls from any member and streams from the master only. The
// server stamps the real sender and the time on what it relays, and keeps the buffered calls
// (a truck's latest livery only) for joiners.
#include "server/rooms/ServerCore.h"

namespace kv::server {

class Relay {
public:
    explicit Relay(ServerCore& core) : core_(core) {}

    Verdict OnInstantiate(Peer& p, wire::InstantiateT& m);
    Verdict OnDestroy(Peer& p, wire::DestroyT& m);
    Verdict OnRpc(Peer& p, wire::RpcT& m);
    Verdict OnStream(Peer& p, wire::StreamT& m);

    /// Why `bytes` more of `sender`'s would not fit the buffers' budgets; empty when they fit.
    Verdict OverBudget(const Room& room, int sender, std::size_t bytes) const;

private:
    Verdict Buffer(Peer& p, wire::RpcT& m);

    ServerCore& core_;
};

}  // namespace kv::server
