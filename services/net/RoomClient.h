#pragma once
// The room client on ENet: one connection to a kestrovan-server, speaking the wire protocol.
// It knows nothing of the engine, so the load generator and the server tests use it as it is.
#include "services/net/RoomLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

struct RoomClientOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    std::string nickName;
    std::string appId;
    std::string appVersion = "1";
    std::string sessionToken;   ///< the account service's ticket; servers that check accounts need it
    uint32_t timeoutMs = 3000;  ///< an unanswering server is given up after this
    std::string localAddress;   ///< the address to send from (a 127.0.0.x for tests); empty: any
    /// The network work one Poll (one frame) may do, so that a flooding server cannot stall the
    /// game: a message costs 1, an object to build instantiateCost; what is left waits for the next.
    int workPerPoll = 256;
    int instantiateCost = 32;
    std::size_t bytesPerPoll = 512 * 1024;
    /// Objects one other player may have here at once, as the room server allows a player: a
    /// hostile server's three hundred trucks of one owner are not built.
    std::size_t objectsPerOwner = 4;
};

/// What the last Poll did.
struct PollWork {
    int messages = 0;
    int instantiations = 0;
    int objectsRefused = 0;  ///< objects over their owner's limit, not built
    std::size_t bytes = 0;
    bool leftOver = false;  ///< stopped at the budget; what else came waits for the next poll
};

class RoomClient final : public RoomLink {
public:
    /// Starts connecting; the answer (OnConnected or OnDisconnected) comes during Poll.
    RoomClient(RoomClientOptions options, RoomEvents& events);
    ~RoomClient() override;

    bool started() const;  ///< false when no socket or address could be had (OnDisconnected follows)
    const PollWork& lastPoll() const;

    void Poll() override;
    void Close() override;
    std::string Address() const override;
    void Send(wire::BodyUnion&& message) override;

    /// Forgets the connection without a goodbye, as a machine that vanished would: for tests.
    void Vanish();
    /// Sends raw bytes as a packet: for tests that speak to the server as a faulty client would.
    void SendRaw(const Bytes& bytes, bool stream = false);
    /// Sees every packet from the server as it arrives, before it is read: for tests and tools
    /// that record the traffic.
    using PacketTap = std::function<void(const uint8_t* data, std::size_t size, uint8_t channel)>;
    void SetPacketTap(PacketTap tap);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv
