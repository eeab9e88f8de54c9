/*
 * Sends the owner's inputs and pose through the network view and moves the other copies towards
 * what they receive. OnSerializeNetworkView only stores the target; FixedUpdate does the moving.
 */
#include "game/online/CharacterNetwork.h"

#include "game/online/VehicleNetwork.h"

#include <algorithm>

namespace kv {

void CharacterNetwork::Awake() {
    networkView = GetComponent<NetworkView>();
    if (networkView) networkView->observed.push_back(Ref<Component>(this));
}

void CharacterNetwork::OnSerializeNetworkView(NetStream& stream, const MessageInfo&) {
    if (stream.isWriting()) {
        // The reading branch must take the same values in this same order.
        stream.SendNext(characterInput.Steer);
        stream.SendNext(characterInput.Accell);
        stream.SendNext(characterInput.Jump);
        stream.SendNext(transform()->position());
        stream.SendNext(transform()->rotation());
        return;
    }
    // Values are read into locals first, so a short message cannot leave half of a new state
    // behind.
    CharacterInputValues in;
    Vector3 pos;
    Quaternion rot;
    if (!(stream.ReceiveNext(in.Steer) && stream.ReceiveNext(in.Accell) && stream.ReceiveNext(in.Jump) &&
          stream.ReceiveNext(pos) && stream.ReceiveNext(rot))) {
        Log::Warning("[CharacterNetwork] A short stream message for {}; ignored", gameObject()->name());
        return;
    }
    characterInput = in;
    correctPlayerPos = pos;
    correctPlayerRot = rot;
    received = true;
}

void CharacterNetwork::FixedUpdate() {
    // Until a first message arrives the target is still the zero default, which would drag the
    // character to the origin.
    if (!networkView || networkView->isMine || !received) return;
    Transform* t = transform();
    if (Vector3::Distance(t->position(), correctPlayerPos) < VehicleNetwork::kSnapDistance) {
        // Each step closes the fraction f of the remaining gap; the clamp to 1 prevents
        // overshooting. Larger gaps jump straight to the target.
        float f = std::clamp(Time::fixedDeltaTime() * VehicleNetwork::kFollowRate, 0.0f, 1.0f);
        t->SetPositionAndRotation(Vector3::Lerp(t->position(), correctPlayerPos, f),
                                  Quaternion::Lerp(t->rotation(), correctPlayerRot, f));
    } else {
        t->SetPositionAndRotation(correctPlayerPos, correctPlayerRot);
    }
}

void CharacterNetwork::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
