// What every connection receives, in order, over a fixed-seed run of bots against the real room
// server on loopback, compared with a recording (RoomTraffic.golden): the server's traffic stays
// as it was. Each step waits until the server has answered it before the next one starts, so the
// order the server handles messages in, and with it what each connection receives, is fixed.
//
// After a deliberate change of the traffic, write the recording anew and read its diff:
//   KESTROVAN_WRITE_TRAFFIC=1 build/debug/bin/kestrovan_tests --gtest_filter='RoomTraffic.*'
#include "protocol/Wire.h"
#include "server/rooms/RoomServer.h"
#include "services/net/RoomClient.h"

#include <flatbuffers/idl.h>
#include <flatbuffers/util.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {
namespace {

const char* const kRecording = KESTROVAN_SOURCE_DIR "/tests/server/rooms/RoomTraffic.golden";

/// One packet as one line of text (the schema's own field names), its timestamps masked.
class PacketText {
public:
    PacketText() {
        std::string schema;
        parser_.opts.indent_step = -1;
        ok_ = flatbuffers::LoadFile(KESTROVAN_SOURCE_DIR "/protocol/kestrovan.fbs", false, &schema) &&
              parser_.Parse(schema.c_str());
    }
    bool ok() const { return ok_; }
    std::string operator()(const uint8_t* data, std::size_t size) const {
        std::string text;
        // A livery chunk's frame of its own is printed through its table, in an Envelope.
        if (size > 0 && data[0] == wire::kLiveryFrameMark) {
            std::string why;
            auto env = wire::Decode(data, size, wire::kMaxServerPacket, why);
            if (!env) return "unreadable livery frame of " + std::to_string(size) + " bytes: " + why;
            flatbuffers::FlatBufferBuilder fbb;
            fbb.Finish(wire::Envelope::Pack(fbb, &*env), wire::EnvelopeIdentifier());
            if (!flatbuffers::GenerateText(parser_, fbb.GetBufferPointer(), &text)) return "unreadable livery frame";
            return "frame " + text;
        }
        if (!flatbuffers::GenerateText(parser_, data, &text)) return "unreadable packet of " + std::to_string(size) + " bytes";
        static const std::regex stamps(R"((timestamp|server_time): [-+.0-9eE]+)");
        return std::regex_replace(text, stamps, "$1: *");
    }

private:
    flatbuffers::Parser parser_;
    bool ok_ = false;
};

/// A small deterministic random source: the same numbers on every standard library.
struct TrafficLcg {
    uint32_t state;
    uint32_t operator()(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

struct TrafficBot : RoomEvents {
    int index = 0;
    std::unique_ptr<RoomClient> client;
    std::vector<std::string> reliable, streams;
    bool connected = false, gone = false;
    int asked = 0, answers = 0;  ///< room requests sent, and answered (joined or failed)
    int actor = 0;
    std::string roomName;
    int liveryImage = 0, liveryOffset = 0;  ///< the next livery chunk this bot sends
    std::vector<int> actors;     ///< the room's players, as this bot was told
    std::vector<int> views;      ///< objects' first views in the room, its own among them

    void OnConnected(int) override { connected = true; }
    void OnDisconnected(DisconnectCause) override { gone = true; }
    void OnRoomFailed(bool, RoomError, const std::string&) override { ++answers; }
    void OnRoomJoined(const Room& room, int local) override {
        ++answers;
        actor = local;
        roomName = room.name;
        actors.clear();
        for (auto& p : room.players) actors.push_back(p.actorNumber);
        views.clear();
    }
    void OnRoomLeft() override {
        actor = 0;
        roomName.clear();
        actors.clear();
        views.clear();
    }
    void OnPlayerEntered(const Player& p) override { actors.push_back(p.actorNumber); }
    void OnPlayerLeft(int a) override { std::erase(actors, a); }
    void OnInstantiate(int, int view, const std::string&, const Vector3&, const Quaternion&, int) override {
        views.push_back(view);
    }
    void OnDestroy(int view) override { std::erase(views, view); }
};

class TrafficRun {
public:
    explicit TrafficRun(uint32_t seed) : rng_{seed} {
        server::RoomServerOptions options;
        options.bindAddress = "127.0.0.1";
        // No limit may depend on how fast the machine runs the steps.
        options.messageRate = options.messageBurst = 1e6;
        options.streamRate = options.streamBurst = 1e6;
        options.log = [this](server::ServerLogLevel, const std::string& line) {
            // Fault lines are bounded per second of the wall clock; the rest is the server's story.
            if (line.rfind("[Server] Dropped ", 0) == 0) return;
            static const std::regex port(R"(127\.0\.0\.1:\d+)");
            std::lock_guard lock(logMutex_);
            log_.push_back(std::regex_replace(line, port, "127.0.0.1:PORT"));
        };
        server_ = std::make_unique<server::RoomServerThread>(std::move(options));
        std::string error;
        started_ = server_->Start(error);
        EXPECT_TRUE(started_) << error;
    }

    /// Runs `steps` random steps; false (with the step named) when the server stopped answering.
    bool Run(int steps) {
        if (!started_) return false;
        for (step_ = 0; step_ < steps; ++step_)
            if (!Step() || !Livery()) return false;
        for (auto* b : Live()) {  // one at a time, so that the goodbyes keep their order
            b->client->Close();
            b->gone = true;
            if (!WaitForPeers()) return false;
        }
        return true;
    }

    std::string Recording() {
        std::ostringstream out;
        for (auto& b : bots_) {
            out << "== bot " << b->index << "\n";
            for (auto& l : b->reliable) out << "reliable " << l << "\n";
            for (auto& l : b->streams) out << "stream " << l << "\n";
        }
        out << "== server log\n";
        std::lock_guard lock(logMutex_);
        for (auto& l : log_) out << l << "\n";
        return out.str();
    }

    std::string failure;

private:
    std::vector<TrafficBot*> Live() {
        std::vector<TrafficBot*> live;
        for (auto& b : bots_)
            if (b->connected && !b->gone) live.push_back(b.get());
        return live;
    }

    bool Pump(const std::function<bool()>& done, const char* what) {
        for (int i = 0; i < 20000; ++i) {
            for (auto& b : bots_) b->client->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        failure = "step " + std::to_string(step_) + ": " + what;
        return false;
    }
    /// The server has forgotten every connection that ended.
    bool WaitForPeers() {
        return Pump([&] { return server_->stats().peers == Live().size(); }, "the server kept a closed connection");
    }
    /// The server has handled everything `b` sent: its room requests, then a probe, are answered.
    bool Settle(TrafficBot& b) {
        if (!Pump([&] { return b.gone || b.answers >= b.asked; }, "a room request went unanswered")) return false;
        if (!b.gone) {
            b.client->JoinRoom("~probe", "");
            ++b.asked;
            if (!Pump([&] { return b.gone || b.answers >= b.asked; }, "the probe went unanswered")) return false;
        }
        return WaitForPeers();
    }

    bool Connect() {
        auto bot = std::make_unique<TrafficBot>();
        bot->index = static_cast<int>(bots_.size());
        RoomClientOptions o;
        o.port = server_->port();
        o.nickName = "Bot" + std::to_string(bot->index);
        bot->client = std::make_unique<RoomClient>(o, *bot);
        TrafficBot* b = bot.get();
        b->client->SetPacketTap([this, b](const uint8_t* data, std::size_t size, uint8_t channel) {
            (channel == wire::kChannelStream ? b->streams : b->reliable).push_back(text_(data, size));
        });
        bots_.push_back(std::move(bot));
        return Pump([&] { return b->connected || b->gone; }, "a bot did not connect") && WaitForPeers();
    }

    int PickActor(TrafficBot& b) {
        if (b.actors.empty() || rng_(4) == 0) return static_cast<int>(rng_(8)) + 1;
        return b.actors[rng_(static_cast<uint32_t>(b.actors.size()))];
    }
    int PickView(TrafficBot& b) {
        switch (rng_(8)) {
            case 0:
            case 1:
            case 2: return b.actor * wire::kViewsPerActor + 1 + static_cast<int>(rng_(3));
            case 3:
            case 4:
            case 5: if (!b.views.empty()) return b.views[rng_(static_cast<uint32_t>(b.views.size()))]; [[fallthrough]];
            case 6: return 7;
            default: return static_cast<int>(rng_(9000));
        }
    }
    std::string PickRoom() {
        static const char* names[] = {"Konvoi", "Malam", "Konvoi", "Malam", "Nowhere"};
        return names[rng_(5)];
    }

    void Junk(TrafficBot& b) {
        switch (rng_(6)) {
            case 0: {
                wire::HelloT again;
                again.nick = "Again";
                return b.client->SendRaw(wire::Encode(std::move(again)));
            }
            case 1: return b.client->SendRaw(wire::Encode(wire::WelcomeT{}));  // a server's message
            case 2: {
                wire::StreamT s;
                s.view_id = PickView(b);
                return b.client->SendRaw(wire::Encode(std::move(s)));  // on the reliable channel
            }
            case 3: {
                wire::RpcT r;
                r.view_id = 7;
                r.name = "RPC_Lampu";
                return b.client->SendRaw(wire::Encode(std::move(r)), true);  // on the stream channel
            }
            case 4: {
                Bytes junk(1 + rng_(40));
                for (auto& x : junk) x = static_cast<uint8_t>(rng_(256));
                return b.client->SendRaw(junk);
            }
            default: {
                flatbuffers::FlatBufferBuilder fbb;
                wire::EnvelopeT env;
                env.version = wire::kWireVersion + 1;
                env.body.Set(wire::JoinLobbyT{});
                fbb.Finish(wire::Envelope::Pack(fbb, &env), wire::EnvelopeIdentifier());
                return b.client->SendRaw(Bytes(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()));
            }
        }
    }

    /// Now and then a bot in a room sends the next chunk of its truck's livery (pictures of two
    /// chunks), or goes back to the default livery. Its own random numbers leave the steps'
    /// sequence as it was, so the recording only gains the livery's lines.
    bool Livery() {
        if (liveryRng_(8) != 0) return true;
        // Only a truck the room really has: another bot in the room was told of it. A refused
        // chunk would cost its bot a fault and change the run.
        auto live = Live();
        auto truckOf = [&](TrafficBot* b) {
            for (int v : b->views)
                if (v / wire::kViewsPerActor == b->actor)
                    for (auto* o : live)
                        if (o != b && o->actor != 0 && o->roomName == b->roomName && std::ranges::count(o->views, v)) return v;
            return 0;
        };
        std::vector<TrafficBot*> owners;
        for (auto* b : live)
            if (b->actor != 0 && truckOf(b) != 0) owners.push_back(b);
        if (owners.empty()) return true;
        TrafficBot& b = *owners[liveryRng_(static_cast<uint32_t>(owners.size()))];
        int view = truckOf(&b);
        if (liveryRng_(6) == 0) {
            b.client->Rpc(view, "RPC_Livery_Default", RpcTarget::OthersBuffered, 0, {});
        } else {
            constexpr int kPicture = 24, kPiece = 12;
            Bytes chunk(15 + kPiece, static_cast<uint8_t>(b.liveryImage * 16 + b.liveryOffset));
            auto put = [&](std::size_t at, uint32_t v, int n) {
                for (int i = 0; i < n; ++i) chunk[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
            };
            put(0, 1001, 2);
            put(2, static_cast<uint32_t>(b.liveryImage), 2);
            put(4, kPicture, 4);
            put(8, static_cast<uint32_t>(b.liveryOffset), 4);
            chunk[12] = chunk[13] = chunk[14] = 0;
            b.client->LiveryChunk(view, chunk);
            b.liveryOffset += kPiece;
            if (b.liveryOffset == kPicture) b.liveryOffset = 0, ++b.liveryImage;
        }
        return Settle(b);
    }

    bool Step() {
        auto live = Live();
        if (live.size() < 2 || (live.size() < 6 && rng_(10) == 0)) return Connect();
        TrafficBot& b = *live[rng_(static_cast<uint32_t>(live.size()))];
        // Outside a room most steps look for one: the room's messages are most of the traffic.
        uint32_t action = b.actor == 0 && rng_(3) != 0 ? 3 + rng_(7) : rng_(32);
        switch (action) {
            case 0:
            case 1: b.client->JoinLobby(); break;
            case 2: b.client->LeaveLobby(); break;
            case 3:
            case 4: {
                RoomOptions options;
                options.maxPlayers = static_cast<uint8_t>(std::array<int, 4>{0, 3, 16, 16}[rng_(4)]);
                if (rng_(3) == 0) options.password = "abc123";
                b.client->CreateRoom(PickRoom(), options);
                ++b.asked;
                break;
            }
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
                b.client->JoinRoom(PickRoom(), rng_(6) == 0 ? "wrong1" : "abc123");
                ++b.asked;
                break;
            case 10: b.client->LeaveRoom(); break;
            case 11: b.client->SetRoomFlags(rng_(4) != 0, rng_(4) != 0); break;
            case 12: b.client->SetRoomProperties({{"k" + std::to_string(rng_(3)), static_cast<int32_t>(rng_(100))}}); break;
            case 13: b.client->SetPlayerProperties({{"VehicleID", static_cast<int32_t>(rng_(4))}}); break;
            case 14: b.client->Kick(PickActor(b)); break;
            case 15:
            case 16: {
                int owner = rng_(6) == 0 ? PickActor(b) : b.actor;
                int view = owner * wire::kViewsPerActor + 1 + static_cast<int>(rng_(3));
                b.client->Instantiate(view, "Truck_" + std::to_string(rng_(4)), Vector3(1, 2, 3), Quaternion::identity, 0,
                                      1 + static_cast<int>(rng_(2)));
                if (b.actor != 0 && owner == b.actor) b.views.push_back(view);
                break;
            }
            case 17: b.client->Destroy(PickView(b)); break;
            case 18:
            case 19:
            case 20:
            case 21:
            case 22:
            case 23: {
                static const char* names[] = {"RPC_Lampu", "sendChatMaster", "SendMsg", "RPC_Sirene"};
                auto target = static_cast<RpcTarget>(rng_(5));
                int to = rng_(5) == 0 ? PickActor(b) : 0;
                b.client->Rpc(PickView(b), names[rng_(4)], target, to,
                              {static_cast<int32_t>(rng_(1000)), std::string("halo ") + std::to_string(rng_(100))});
                break;
            }
            case 24:
            case 25:
            case 26: {
                Bytes data(8);
                for (auto& x : data) x = static_cast<uint8_t>(rng_(256));
                b.client->Stream(PickView(b), data);
                break;
            }
            case 27: Junk(b); break;
            case 28:
                if (rng_(3) != 0) {
                    b.client->JoinLobby();
                    break;
                }
                b.client->Close();
                b.gone = true;
                return WaitForPeers();
            default: {
                // Buffered calls on the bot's own truck, for the joiners after it to be given.
                static const char* names[] = {"RPC_Lampu", "RPC_Hazard", "RPC_SignalLeft"};
                b.client->Rpc(b.actor * wire::kViewsPerActor + 1, names[rng_(3)],
                              rng_(2) == 0 ? RpcTarget::AllBuffered : RpcTarget::OthersBuffered, 0, {});
                break;
            }
        }
        return Settle(b);
    }

    TrafficLcg rng_;
    TrafficLcg liveryRng_{20270104u};
    PacketText text_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<TrafficBot>> bots_;
    int step_ = 0;
    bool started_ = false;
    std::unique_ptr<server::RoomServerThread> server_;  // last: it logs until it is gone
};

std::string ReadRecording(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RoomTraffic, EveryConnectionReceivesWhatTheRecordingSays) {
    TrafficRun run(20270103u);
    ASSERT_TRUE(run.Run(1500)) << run.failure;
    std::string recording = run.Recording();
    if (std::getenv("KESTROVAN_WRITE_TRAFFIC")) {
        std::ofstream(kRecording, std::ios::binary) << recording;
        GTEST_SKIP() << "wrote " << kRecording;
    }
    std::string expected = ReadRecording(kRecording);
    ASSERT_FALSE(expected.empty()) << kRecording << " is missing";
    if (recording == expected) return;
    // Name the first line that differs rather than print two long texts.
    std::istringstream a(expected), b(recording);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    FAIL() << "the traffic differs from " << kRecording << " at line " << line << ":\n  recorded: " << la
           << "\n  now:      " << lb;
}

}  // namespace
}  // namespace kv::test
