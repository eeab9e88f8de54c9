// libFuzzer target: the room server's message reader. The input is a run of packets from up to
// eight peers; each packet is either raw bytes (mostly refused by the verifier) or a well-formed
// message of any type whose fields come from the input (refused or obeyed by the checks), livery
// chunks in their own frame among them.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build/fuzz/bin/kestrovan_fuzz_rooms -max_total_time=600 -max_len=4096
#include "fuzz/FuzzInput.h"
#include "protocol/Wire.h"
#include "server/rooms/Relay.h"
#include "server/rooms/RelayStreams.h"
#include "server/rooms/RoomServer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kv::wire;

struct Input : kv::fuzz::FuzzInput {
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }
    /// Small numbers most of the time: actor numbers and view ids that the server knows.
    int32_t SmallInt() {
        uint8_t b = Byte();
        return b < 200 ? static_cast<int32_t>(b % 8) * kViewsPerActor + Byte() % 4 : Int();
    }
    std::string Text() {
        auto b = Take(Byte() % 40);
        return {b.begin(), b.end()};
    }
    std::vector<uint8_t> Bytes() { return Take((Byte() << 3) % 1500); }
};

std::unique_ptr<ValueT> Value(Input& in) {
    auto v = std::make_unique<ValueT>();
    v->type = static_cast<ValueType>(in.Byte() % 6);  // 5: a type no peer knows
    v->i = in.Int();
    v->f = static_cast<float>(in.Int());
    v->b = in.Byte() & 1;
    v->s = in.Text();
    if (in.Byte() & 1) v->data = in.Bytes();
    return v;
}

std::vector<std::unique_ptr<PropertyT>> Props(Input& in) {
    std::vector<std::unique_ptr<PropertyT>> out;
    for (int n = in.Byte() % 20; n > 0; --n) {
        auto p = std::make_unique<PropertyT>();
        p->key = in.Text();
        p->value = Value(in);
        out.push_back(std::move(p));
    }
    return out;
}

/// A livery chunk: mostly a header with fields from the input (label 1001 or not), then payload.
std::vector<uint8_t> Chunk(Input& in) {
    if (in.Byte() & 1) return in.Bytes();
    std::vector<uint8_t> c(15);
    auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) c[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, in.Byte() & 1 ? 1001 : static_cast<uint32_t>(in.Int()), 2);
    put(2, in.Byte() % 4, 2);
    put(4, in.Byte() & 1 ? static_cast<uint32_t>(in.SmallInt()) : static_cast<uint32_t>(in.Int()), 4);
    put(8, in.Byte() & 1 ? static_cast<uint32_t>(in.Byte()) * 8 : static_cast<uint32_t>(in.Int()), 4);
    auto payload = in.Bytes();
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}

std::vector<uint8_t> Message(Input& in) {
    switch (in.Byte() % 15) {
        case 0: { HelloT m; m.nick = in.Text(); m.app_id = in.Text(); return Encode(std::move(m)); }
        case 1: return Encode(JoinLobbyT{});
        case 2: return Encode(LeaveLobbyT{});
        case 3: {
            CreateRoomT m;
            m.name = in.Byte() & 1 ? "Room" : in.Text();
            m.max_players = in.Byte();
            m.is_open = in.Byte() & 1;
            m.is_visible = in.Byte() & 1;
            m.password = in.Byte() & 1 ? in.Text() : "";
            m.props = Props(in);
            for (int n = in.Byte() % 20; n > 0; --n) m.lobby_keys.push_back(in.Text());
            return Encode(std::move(m));
        }
        case 4: { JoinRoomT m; m.name = in.Byte() & 1 ? "Room" : in.Text(); m.password = in.Text(); return Encode(std::move(m)); }
        case 5: return Encode(LeaveRoomT{});
        case 6: { SetRoomFlagsT m; m.is_open = in.Byte() & 1; m.is_visible = in.Byte() & 1; return Encode(m); }
        case 7: { SetPropertiesT m; m.room = in.Byte() & 1; m.props = Props(in); return Encode(std::move(m)); }
        case 8: { KickT m; m.actor = in.SmallInt() % 20; return Encode(m); }
        case 9: {
            InstantiateT m;
            m.view_id = in.SmallInt();
            m.template_name = in.Text();
            m.position = std::make_unique<Vec3>(1.0f, 2.0f, 3.0f);
            if (in.Byte() & 1) m.rotation = std::make_unique<Quat>(0.0f, 0.0f, 0.0f, 1.0f);
            m.view_count = in.Byte();
            return Encode(std::move(m));
        }
        case 10: { DestroyT m; m.view_id = in.SmallInt(); return Encode(m); }
        case 11: {
            RpcT m;
            m.view_id = in.SmallInt();
            m.name = in.Text();
            m.target = static_cast<Target>(in.Byte() % 6);
            m.to_actor = in.Byte() & 1 ? in.SmallInt() % 20 : 0;
            for (int n = in.Byte() % 20; n > 0; --n) m.args.push_back(Value(in));
            m.sender = in.Int();
            return Encode(std::move(m));
        }
        case 12: { StreamT m; m.view_id = in.SmallInt(); m.data = in.Bytes(); return Encode(std::move(m)); }
        case 13: { LiveryChunkT m; m.view_id = in.SmallInt(); m.data = Chunk(in); return Encode(std::move(m)); }
        default: { RoomJoinedT m; m.name = in.Text(); return Encode(std::move(m)); }  // a server's message
    }
}

/// The relay's quick stream reader must take exactly what the full verifier takes, and read the
/// same values; it keeps its layouts from one input to the next.
void CheckStreamReader(const std::vector<uint8_t>& packet) {
    static kv::server::StreamReader reader;
    const Stream* fast = reader.Read(packet.data(), packet.size());
    const Stream* full = kv::server::VerifiedStream(packet.data(), packet.size());
    if ((fast != nullptr) != (full != nullptr)) __builtin_trap();
    if (fast && (fast->view_id() != full->view_id() || fast->sender() != full->sender() ||
                 (fast->data() != nullptr) != (full->data() != nullptr) ||
                 (fast->data() && fast->data()->size() != full->data()->size())))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kv::server::RoomServerOptions options;
    options.log = [](kv::server::ServerLogLevel, const std::string&) {};
    options.maxBufferedPerRoom = 64;
    kv::server::RoomServer server(options);
    Input in{{data, size}};
    while (!in.empty()) {
        uint8_t head = in.Byte();
        int peer = head & 7;
        bool stream = head & 8;
        std::vector<uint8_t> packet;
        if (head & 16) {
            packet = Message(in);
            // Flip a byte now and then, so the verifier meets well-formed packets gone slightly wrong.
            if ((head & 32) && !packet.empty()) packet[in.Byte() % packet.size()] ^= in.Byte();
        } else {
            std::size_t n = in.Byte() * 8u;
            for (std::size_t i = 0; i < n && !in.empty(); ++i) packet.push_back(in.Byte());
        }
        if (stream) CheckStreamReader(packet);
        server.FeedForFuzzing(peer, packet.data(), packet.size(), stream);
    }
    return 0;
}
