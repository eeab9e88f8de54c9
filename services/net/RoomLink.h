#pragma once
// The open connection to a room server as the client side sees it: requests go out through
// RoomLink, answers come back as RoomEvents calls during Poll, on the polling thread.
//
// Every event has an empty default, so a listener names only what it cares about. The requests
// are built and the server's messages read in one place, RoomMessages.cpp (docs/NewMessage.md
// says how a message is added).
#include "platform/multiplayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::wire {
struct BodyUnion;
}  // namespace kv::wire

namespace kv {

class RoomEvents {
public:
    virtual ~RoomEvents() = default;
    virtual void OnConnected(int playersOnline) { (void)playersOnline; }
    /// The name the server gave the player (the account's display name), just before OnConnected.
    virtual void OnNickName(const std::string& nickName) { (void)nickName; }
    virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }
    virtual void OnLobbyJoined() {}
    virtual void OnLobbyLeft() {}
    virtual void OnRoomList(const std::vector<RoomInfo>& rooms, int playersOnline, int roomCount, int playersInRooms) {
        (void)rooms, (void)playersOnline, (void)roomCount, (void)playersInRooms;
    }
    virtual void OnRoomCreated() {}
    virtual void OnRoomFailed(bool creating, RoomError error, const std::string& message) {
        (void)creating, (void)error, (void)message;
    }
    virtual void OnRoomJoined(const Room& room, int localActor) { (void)room, (void)localActor; }
    virtual void OnRoomLeft() {}
    /// The master client `by` removed this player from `room` (its OnRoomLeft follows).
    virtual void OnKicked(const std::string& room, const std::string& by) { (void)room, (void)by; }
    virtual void OnPlayerEntered(const Player& player) { (void)player; }
    virtual void OnPlayerLeft(int actorNumber) { (void)actorNumber; }
    virtual void OnMasterChanged(int actorNumber) { (void)actorNumber; }
    virtual void OnRoomFlags(bool open, bool visible) { (void)open, (void)visible; }
    virtual void OnRoomProperties(const Properties& changed) { (void)changed; }
    virtual void OnPlayerProperties(int actorNumber, const Properties& changed) { (void)actorNumber, (void)changed; }
    virtual void OnInstantiate(int ownerActor, int viewID, const std::string& templateName, const Vector3& position,
                               const Quaternion& rotation, int viewCount) {
        (void)ownerActor, (void)viewID, (void)templateName, (void)position, (void)rotation, (void)viewCount;
    }
    virtual void OnDestroy(int viewID) { (void)viewID; }
    virtual void OnRpc(int senderActor, int viewID, const std::string& name, const NetArgs& args, double timestamp) {
        (void)senderActor, (void)viewID, (void)name, (void)args, (void)timestamp;
    }
    virtual void OnStream(int senderActor, int viewID, const Bytes& data, double timestamp) {
        (void)senderActor, (void)viewID, (void)data, (void)timestamp;
    }
    /// One chunk of the livery of view `viewID`'s truck, from the view's owner (the server checks).
    virtual void OnLiveryChunk(int viewID, const Bytes& chunk) { (void)viewID, (void)chunk; }
};

class RoomLink {
public:
    virtual ~RoomLink() = default;
    virtual void Poll() = 0;
    virtual void Close() = 0;
    virtual std::string Address() const = 0;
    /// Sends one message (streams on the stream channel, everything else reliably and in order).
    virtual void Send(wire::BodyUnion&& message) = 0;

    // The requests, each built in RoomMessages.cpp.
    void JoinLobby();
    void LeaveLobby();
    void CreateRoom(const std::string& name, const RoomOptions& options);
    void JoinRoom(const std::string& name, const std::string& password);
    void LeaveRoom();
    void SetRoomFlags(bool open, bool visible);
    void SetRoomProperties(const Properties& props);
    void SetPlayerProperties(const Properties& props);
    void Kick(int actorNumber);
    void Instantiate(int viewID, const std::string& templateName, const Vector3& position, const Quaternion& rotation,
                     uint8_t group, int viewCount);
    void Destroy(int viewID);
    void Rpc(int viewID, const std::string& name, RpcTarget target, int toActor, const NetArgs& args);
    void Stream(int viewID, const Bytes& data);
    /// One chunk of the livery of the player's own view `viewID`, to the others, buffered.
    void LiveryChunk(int viewID, const Bytes& chunk);
};

}  // namespace kv
