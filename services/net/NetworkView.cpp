/*
 * Packs values into byte streams, matches remote calls to their handlers and carries calls and
 * livery chunks between a networked object and the room link. A view registers with NetState when
 * it awakes and unregisters when destroyed. Outgoing calls run here, go to the link or both,
 * depending on the target and on whether there is a room. Calls run for the sender itself pass
 * through ReceiveRpc, so they meet the same checks of name and argument types there.
 */
#include "services/net/NetState.h"

#include <cmath>
#include <cstring>

namespace kv {

// ---------------------------------------------------------------------------------------------
// NetStream: values as little-endian bytes, in order; no type tags (both ends agree on order)

void NetStream::Write(const void* in, std::size_t n) {
    // The bytes are copied in the machine's own order, so the little-endian layout rests on both
    // ends being little-endian.
    auto* p = static_cast<const uint8_t*>(in);
    data_.insert(data_.end(), p, p + n);
}

bool NetStream::Read(void* out, std::size_t n) {
    // All or nothing: when too few bytes are left, neither the output nor the read position
    // changes.
    if (writing_ || remaining() < n) return false;
    std::memcpy(out, data_.data() + read_, n);
    read_ += n;
    return true;
}

void NetStream::SendNext(float v) { Write(&v, sizeof v); }
void NetStream::SendNext(int32_t v) { Write(&v, sizeof v); }
void NetStream::SendNext(bool v) {
    // Sent as one explicit byte, since the size of bool is up to the compiler.
    uint8_t b = v ? 1 : 0;
    Write(&b, 1);
}
void NetStream::SendNext(const Vector3& v) {
    SendNext(v.x);
    SendNext(v.y);
    SendNext(v.z);
}
void NetStream::SendNext(const Quaternion& q) {
    SendNext(q.x);
    SendNext(q.y);
    SendNext(q.z);
    SendNext(q.w);
}

// A value that is not finite is read past but never given out: a NaN pose would spread through
// the physics of every truck it touches.
bool NetStream::ReceiveNext(float& v) {
    float got = 0;
    if (!Read(&got, sizeof got) || !std::isfinite(got)) return false;
    v = got;
    return true;
}
bool NetStream::ReceiveNext(int32_t& v) { return Read(&v, sizeof v); }
bool NetStream::ReceiveNext(bool& v) {
    uint8_t b = 0;
    if (!Read(&b, 1)) return false;
    v = b != 0;
    return true;
}
bool NetStream::ReceiveNext(Vector3& v) {
    // Three floats of 4 bytes. Checking the total first means that a short stream loses none of
    // its bytes to a partial read.
    if (remaining() < 12) return false;
    Vector3 got = v;
    bool finite = ReceiveNext(got.x);
    // The read stands left of && so that it runs even after a bad component. For (1, NaN, 3) all
    // 12 bytes are consumed, v stays as it was, and the next value is still read from its proper
    // place.
    finite = ReceiveNext(got.y) && finite;
    finite = ReceiveNext(got.z) && finite;
    if (finite) v = got;
    return finite;
}
bool NetStream::ReceiveNext(Quaternion& q) {
    // Four floats of 4 bytes, read by the same rule as the vector. The result is handed out as
    // sent, not normalised.
    if (remaining() < 16) return false;
    Quaternion got = q;
    bool finite = ReceiveNext(got.x);
    finite = ReceiveNext(got.y) && finite;
    finite = ReceiveNext(got.z) && finite;
    finite = ReceiveNext(got.w) && finite;
    if (finite) q = got;
    return finite;
}

// ---------------------------------------------------------------------------------------------
// RpcRegistry

const RpcRegistry::Entry* RpcRegistry::Find(std::string_view name) const {
    auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
}

// The types must match exactly, with no conversion: an int sent where a float is registered is
// refused. Count and types are checked before the handler runs, so false means that nothing ran.
bool RpcRegistry::Dispatch(Component& self, std::string_view name, const NetArgs& args, const MessageInfo& info) const {
    const Entry* e = Find(name);
    if (!e) return false;
    if (e->types.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].index() != e->types[i]) return false;
    e->call(self, args, info);
    return true;
}

namespace {
std::string TypeList(const NetArgs& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out += ", ";
        out += NetValueTypeName(a);
    }
    return "(" + out + ")";
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// NetworkView

void NetworkView::Awake() { NetState::Get().Register(this); }

void NetworkView::OnDestroy() { NetState::Get().Unregister(this); }

const Player* NetworkView::owner() const {
    Room* room = Network::CurrentRoom();
    return room ? room->GetPlayer(ownerActorNumber) : nullptr;
}

// The call goes to each component that has the name registered, and one that accepts it is enough
// for true. Keeping known apart from ran lets the log tell an unknown name from wrong arguments.
bool NetworkView::ReceiveRpc(std::string_view name, const NetArgs& args, const MessageInfo& info) {
    bool known = false;
    bool ran = false;
    // A snapshot: a handler may add or remove components.
    for (Component* c : gameObject()->components()) {
        auto* receiver = dynamic_cast<RpcReceiver*>(c);
        if (!receiver || !receiver->rpcs.Has(name)) continue;
        known = true;
        if (receiver->rpcs.Dispatch(*c, name, args, info)) ran = true;
    }
    if (!known) Log::Warning("[Network] Unknown remote call \"{}\" on {}; dropped", name, gameObject()->name());
    else if (!ran)
        Log::Warning("[Network] Remote call \"{}\" on {} with wrong arguments {}; dropped", name, gameObject()->name(),
                     TypeList(args));
    return ran;
}

void NetworkView::SendRpc(std::string_view name, RpcTarget target, const NetArgs& args) {
    auto& s = NetState::Get();
    MessageInfo self = s.InfoFrom(s.local.actorNumber, viewID, Time::realtimeSinceStartup());
    bool toAll = target == RpcTarget::All || target == RpcTarget::AllBuffered;
    if (!(s.room && s.link)) {
        // Offline the local player is alone and the master: only "others" reach nobody.
        if (toAll || target == RpcTarget::MasterClient) ReceiveRpc(name, args, self);
        return;
    }
    // Tested after the offline case, so a view without an id can still make calls offline.
    if (viewID == 0) {
        Log::Warning("[Network] Remote call \"{}\" on {}, which has no view id; dropped", name, gameObject()->name());
        return;
    }
    // The master's call to itself needs no trip to the server.
    if (target == RpcTarget::MasterClient && Network::IsMasterClient()) {
        ReceiveRpc(name, args, self);
        return;
    }
    // The sender's own copy runs at once; the server passes the call on to the others.
    if (toAll) ReceiveRpc(name, args, self);
    // The 0 stands where SendRpcTo puts the number of a single player.
    s.link->Rpc(viewID, std::string(name), target, 0, args);
}

void NetworkView::SendRpcTo(std::string_view name, const Player& player, const NetArgs& args) {
    auto& s = NetState::Get();
    // A call to oneself runs directly, online or not. With no room or link, a call to someone else
    // is dropped without a log line.
    if (player.actorNumber == s.local.actorNumber || !(s.room && s.link)) {
        if (player.actorNumber == s.local.actorNumber)
            ReceiveRpc(name, args, s.InfoFrom(s.local.actorNumber, viewID, Time::realtimeSinceStartup()));
        return;
    }
    if (viewID == 0) {
        Log::Warning("[Network] Remote call \"{}\" on {}, which has no view id; dropped", name, gameObject()->name());
        return;
    }
    s.link->Rpc(viewID, std::string(name), RpcTarget::Others, player.actorNumber, args);
}

void NetworkView::SendLiveryChunk(const Bytes& chunk) {
    auto& s = NetState::Get();
    // Only the owner's copy sends chunks, and nothing is run locally for the sender.
    if (!(s.room && s.link) || !isMine) return;
    if (viewID == 0) {
        Log::Warning("[Network] Livery chunk on {}, which has no view id; dropped", gameObject()->name());
        return;
    }
    s.link->LiveryChunk(viewID, chunk);
}

bool NetworkView::ReceiveLiveryChunk(const Bytes& chunk, const MessageInfo& info) {
    bool taken = false;
    // A snapshot: a receiver may add or remove components.
    for (Component* c : gameObject()->components())
        if (auto* receiver = dynamic_cast<LiveryChunkReceiver*>(c)) {
            // The loop does not stop at the first receiver: each one on the object gets the same
            // chunk.
            receiver->OnLiveryChunk(chunk, info);
            taken = true;
        }
    if (!taken) Log::Warning("[Network] Livery chunk on {}, which takes none; dropped", gameObject()->name());
    return taken;
}

void NetworkView::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
