/*
 * Splits a room connection into two abstract halves, so that code using it does not depend on the
 * transport. A RoomLink takes requests that return nothing; their outcome, good or bad, shows up
 * later as a call on the RoomEvents object. RoomClient implements the link over ENet and is given
 * its events object at construction.
 */
#pragma once
// The open connection to a room server as the client side sees it: requests go out through
// RoomLink, answers come back as RoomEvents calls during Poll, on the polling thread.
#include "platform/multiplayer.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

// An implementation must supply each event except OnNickName, which does nothing by default.
// RoomClient holds it by reference, so it must outlive the client.
class RoomEvents {
public:
    virtual ~RoomEvents() = default;
    virtual void OnConnected(int playersOnline) = 0;
    /// The name the server gave the player (the account's display name), just before OnConnected.
    virtual void OnNickName(const std::string& nickName) { (void)nickName; }
    // RoomClient calls this at most once, also when connecting failed, and not after its own
    // Close.
    virtual void OnDisconnected(DisconnectCause cause) = 0;
    virtual void OnLobbyJoined() = 0;
    virtual void OnLobbyLeft() = 0;
    virtual void OnRoomList(const std::vector<RoomInfo>& rooms, int playersOnline, int roomCount, int playersInRooms) = 0;
    virtual void OnRoomCreated() = 0;
    // creating tells a failed create from a failed join, as both end here.
    virtual void OnRoomFailed(bool creating, RoomError error, const std::string& message) = 0;
    virtual void OnRoomJoined(const Room& room, int localActor) = 0;
    virtual void OnRoomLeft() = 0;
    virtual void OnPlayerEntered(const Player& player) = 0;
    virtual void OnPlayerLeft(int actorNumber) = 0;
    virtual void OnMasterChanged(int actorNumber) = 0;
    virtual void OnRoomFlags(bool open, bool visible) = 0;
    virtual void OnRoomProperties(const Properties& changed) = 0;
    virtual void OnPlayerProperties(int actorNumber, const Properties& changed) = 0;
    virtual void OnInstantiate(int ownerActor, int viewID, const std::string& templateName, const Vector3& position,
                               const Quaternion& rotation, int viewCount) = 0;
    virtual void OnDestroy(int viewID) = 0;
    virtual void OnRpc(int senderActor, int viewID, const std::string& name, const NetArgs& args, double timestamp) = 0;
    virtual void OnStream(int senderActor, int viewID, const Bytes& data, double timestamp) = 0;
};

// Poll has to be called for anything to arrive. RoomClient drops requests made before the link is
// up.
class RoomLink {
public:
    virtual ~RoomLink() = default;
    virtual void Poll() = 0;
    virtual void Close() = 0;
    virtual std::string Address() const = 0;
    virtual void JoinLobby() = 0;
    virtual void LeaveLobby() = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name, const std::string& password) = 0;
    virtual void LeaveRoom() = 0;
    virtual void SetRoomFlags(bool open, bool visible) = 0;
    virtual void SetRoomProperties(const Properties& props) = 0;
    virtual void SetPlayerProperties(const Properties& props) = 0;
    virtual void Kick(int actorNumber) = 0;
    virtual void Instantiate(int viewID, const std::string& templateName, const Vector3& position,
                             const Quaternion& rotation, uint8_t group, int viewCount) = 0;
    virtual void Destroy(int viewID) = 0;
    virtual void Rpc(int viewID, const std::string& name, RpcTarget target, int toActor, const NetArgs& args) = 0;
    // RoomClient sends this unreliably, unlike the other requests, so it suits state that is soon
    // replaced by newer state.
    virtual void Stream(int viewID, const Bytes& data) = 0;
};

}  // namespace kv
