#pragma once
// Replication of a truck between the players of a room: the owner's copy streams its four
// inputs and its pose; the other copies take the inputs and glide towards the pose each physics
// step, or jump there when 10 m or more away. Offline and in the menu it is switched off by the
// truck's VehicleManager.
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

namespace kv {

class VehicleInput;

class VehicleNetwork : public Component, public StreamObserver {
public:
    static constexpr float kSnapDistance = 10.0f;  ///< m: a gap this wide is closed at once
    static constexpr float kFollowRate = 4.0f;     ///< per second: the share of the gap closed

    Ref<NetworkView> networkView;
    Ref<Text> nama;        ///< name tag over the truck
    Ref<Text> FrontPlate;
    Ref<Text> RearPlate;
    Ref<VehicleInput> carInput;
    Vector3 correctPlayerPos = Vector3::zero;         ///< last position received
    Quaternion correctPlayerRot = Quaternion(0, 0, 0, 0);  ///< last rotation received
    bool received = false;                            ///< a stream message has arrived

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnSerializeNetworkView(NetStream& stream, const MessageInfo& info) override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("correctPlayerPos", &VehicleNetwork::correctPlayerPos),
        InspectField("correctPlayerRot", &VehicleNetwork::correctPlayerRot),
        InspectField("received", &VehicleNetwork::received),
        InspectField("networkView", &VehicleNetwork::networkView),
        InspectField("FrontPlate", &VehicleNetwork::FrontPlate),
        InspectField("RearPlate", &VehicleNetwork::RearPlate));
};

}  // namespace kv
