#pragma once
// Replication of a driver character: the owner's copy streams its walking inputs and its pose;
// the other copies follow as the truck's do. Enabled only in online games.
#include "platform/engine.h"
#include "platform/multiplayer.h"

namespace kv {

/// The walking inputs the stream carries: the character's input component fills them on the
/// owner's copy and reads them on the others.
struct CharacterInputValues {
    float Steer = 0.0f;
    float Accell = 0.0f;
    bool Jump = false;
};

class CharacterNetwork : public Component, public StreamObserver {
public:
    Ref<NetworkView> networkView;
    CharacterInputValues characterInput;
    Vector3 correctPlayerPos = Vector3::zero;
    Quaternion correctPlayerRot = Quaternion(0, 0, 0, 0);
    bool received = false;

    void Awake() override;
    void FixedUpdate() override;
    void OnSerializeNetworkView(NetStream& stream, const MessageInfo& info) override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("correctPlayerPos", &CharacterNetwork::correctPlayerPos),
        InspectField("received", &CharacterNetwork::received),
        InspectField("networkView", &CharacterNetwork::networkView));
};

}  // namespace kv
