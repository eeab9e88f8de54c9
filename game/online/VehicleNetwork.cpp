/*
 * Streams a truck's inputs and pose from its owner and replays them on the other copies. Awake
 * adds the component to the view's observed list, and OnSerializeNetworkView then writes or reads
 * one message, depending on the stream's direction. Reading sets the inputs directly but only
 * stores the pose; FixedUpdate moves the truck towards it step by step. Writing and reading must
 * keep the same order of values.
 */
#include "game/online/VehicleNetwork.h"

#include "game/vehicle/VehicleInput.h"

#include <algorithm>

namespace kv {

void VehicleNetwork::Awake() {
    networkView = GetComponent<NetworkView>();
    carInput = GetComponent<VehicleInput>();
    if (networkView) {
        bool listed = false;
        // The view may already list this component, so it is added only when absent.
        for (auto& c : networkView->observed) listed = listed || c.get() == this;
        if (!listed) networkView->observed.push_back(Ref<Component>(this));
    }
}

void VehicleNetwork::Start() {
    if (!networkView) return;
    const std::string& owner = networkView->ownerNickName;
    for (Text* t : {nama.get(), FrontPlate.get(), RearPlate.get()})
        if (t) t->SetText(owner);
}

void VehicleNetwork::OnSerializeNetworkView(NetStream& stream, const MessageInfo&) {
    if (!carInput) return;
    if (stream.isWriting()) {
        stream.SendNext(carInput->Steer);
        stream.SendNext(carInput->Accell);
        stream.SendNext(carInput->Handbrake);  // handbrake before brake, as the stream has it
        stream.SendNext(carInput->Brake);
        stream.SendNext(transform()->position());
        stream.SendNext(transform()->rotation());
        return;
    }
    float steer = 0, accell = 0, handbrake = 0, brake = 0;
    Vector3 pos;
    Quaternion rot;
    // Everything is read into locals first, and && stops at the first missing value, so a short
    // message changes neither the inputs nor the target pose.
    if (!(stream.ReceiveNext(steer) && stream.ReceiveNext(accell) && stream.ReceiveNext(handbrake) &&
          stream.ReceiveNext(brake) && stream.ReceiveNext(pos) && stream.ReceiveNext(rot))) {
        Log::Warning("[VehicleNetwork] A short stream message for {}; ignored", gameObject()->name());
        return;
    }
    carInput->Steer = steer;
    carInput->Accell = accell;
    carInput->Handbrake = handbrake;
    carInput->Brake = brake;
    correctPlayerPos = pos;
    correctPlayerRot = rot;
    received = true;
}

void VehicleNetwork::FixedUpdate() {
    // Until a message has arrived the target is still the zero position with an all-zero rotation,
    // which must not be applied.
    if (!networkView || networkView->isMine || !received) return;
    Transform* t = transform();
    float d = Vector3::Distance(t->position(), correctPlayerPos);
    // A gap of exactly 10 m already jumps.
    if (d < kSnapDistance) {
        // With a 0.02 s step the share is 0.08, so a 5 m gap shrinks by 0.4 m to 4.6 m. The clamp
        // keeps a long step from overshooting the target.
        float f = std::clamp(Time::fixedDeltaTime() * kFollowRate, 0.0f, 1.0f);
        t->SetPositionAndRotation(Vector3::Lerp(t->position(), correctPlayerPos, f),
                                  Quaternion::Lerp(t->rotation(), correctPlayerRot, f));
    } else {
        t->SetPositionAndRotation(correctPlayerPos, correctPlayerRot);
    }
}

void VehicleNetwork::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("nama", nama ? nama->text() : std::string());
}

}  // namespace kv
