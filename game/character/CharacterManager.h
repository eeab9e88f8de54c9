#pragma once
// The truck's driver: puts the chosen driver model into the seat and keeps it there while
// driving (hands and feet on the wheel and pedals), lets it get out beside the truck and walk,
// and back in from the truck's entry zone, and plays the dance emotes. Online, getting in and
// out, the model and the emotes reach the other players' copies as buffered calls, so a player
// who joins later replays the whole story and sees the driver as it is now.
#include "platform/animation.h"
#include "platform/multiplayer.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle_physics.h"

#include <string>
#include <vector>

namespace kv {

class CharacterController;
class CharacterInput;
class CharacterNetwork;

class CharacterManager : public Component, public RpcReceiver {
public:
    static constexpr const char* kEntryTag = "BikeTrigger";  ///< an entry zone this player may use

    Ref<NetworkView> networkView;         ///< the character's own handle
    Ref<GameObject> Character;            ///< the driver model in the seat
    int CharacterID = 0;                  ///< driver index into `characters`
    std::vector<TemplatePtr> characters;  ///< the folder "Character", in driver-index order
    Ref<Transform> parentObject;          ///< where the model is created
    Ref<GameObject> Vehicle;              ///< the truck this driver belongs to
    bool Driving = true;                  ///< seated in the truck
    bool SensorButtonDriving = false;     ///< standing in an entry zone this player may use
    Ref<Text> namePlayer;                 ///< name tag over the character
    Ref<Animator> animator;               ///< the animator on the character object
    Ref<CharacterNetwork> characterNetwork;
    Ref<Rigidbody> characterRigidbody;
    Ref<Collider> characterCollider;
    Ref<CharacterController> characterController;
    Ref<CharacterInput> characterInput;
    Ref<GameObject> DoorSensor;           ///< the truck's entry zone (a trigger)
    Ref<Transform> PersonPoint;           ///< where the character stands after getting out
    Ref<GameObject> CarSound;             ///< truck sounds that play only while driven
    Ref<VehicleAudio> vehicleAudio;       ///< the truck's vehicle sound part
    Ref<GameObject> Communicator;         ///< shown over a walking character online
    Vector3 myPosition;                   ///< the seat pose: local position, m
    Quaternion myRotation;                ///< the seat pose: local rotation
    Ref<Transform> rightHand, leftHand, rightFoot, leftFoot;  ///< limb goals on wheel and pedals

    /// "Dance 2" for emote 2.
    static std::string DanceState(int gerakan);

    /// Gets in, and tells the others.
    void naikKendaraan();
    /// Gets out, and tells the others.
    void turunKendaraan();
    /// Plays emote `gerakan`, and tells the others; a number without a state changes nothing.
    void PlayDancing(int gerakan);
    /// What getting in and out does on this copy.
    void ActivitasNaik();
    void ActivitasTurun();
    /// Walking on (controller, input, collider, a dynamic body) or off (a kinematic body).
    void CharacterComponent(bool active);

    // Remote-call handlers.
    void RPC_Character(int sapi);
    void RPC_naikKendaraan();
    void RPC_turunKendaraan();
    void RPC_Dancing(int gerakan);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Inspect(Inspector& inspector) override;

private:
    /// Model `index` in the seat, in place of any model there; false for an index outside
    /// `characters`.
    bool CreateSeatedModel(int index);
    bool Mine() const;
    void OnAnimatorIK();
    /// Stands the character on the ground if the point beside the door is below it.
    void StandOnGround();
    /// Moves the character from the door to the nearest spot around the truck with room for
    /// its body, when the door's spot has none (a wall, a parked car, a lamp post).
    void StepIntoFreeSpace();
    /// Nothing solid but the character itself inside its body standing at `feet`.
    bool RoomAt(const Vector3& feet) const;
    bool PlayDance(int gerakan);
    ListenerToken ikToken_;

    static constexpr auto inspected = InspectList(
        InspectField("Character", &CharacterManager::Character),
        InspectField("CharacterID", &CharacterManager::CharacterID),
        InspectField("Vehicle", &CharacterManager::Vehicle),
        InspectField("Driving", &CharacterManager::Driving),
        InspectField("SensorButtonDriving", &CharacterManager::SensorButtonDriving),
        InspectField("animator", &CharacterManager::animator),
        InspectField("DoorSensor", &CharacterManager::DoorSensor),
        InspectField("PersonPoint", &CharacterManager::PersonPoint),
        InspectField("CarSound", &CharacterManager::CarSound),
        InspectField("Communicator", &CharacterManager::Communicator),
        InspectField("myPosition", &CharacterManager::myPosition),
        InspectField("myRotation", &CharacterManager::myRotation),
        InspectField("networkView", &CharacterManager::networkView),
        InspectField("parentObject", &CharacterManager::parentObject),
        InspectField("namePlayer", &CharacterManager::namePlayer),
        InspectField("characterRigidbody", &CharacterManager::characterRigidbody),
        InspectField("characterCollider", &CharacterManager::characterCollider),
        InspectField("vehicleAudio", &CharacterManager::vehicleAudio),
        InspectField("rightHand", &CharacterManager::rightHand),
        InspectField("leftHand", &CharacterManager::leftHand),
        InspectField("rightFoot", &CharacterManager::rightFoot),
        InspectField("leftFoot", &CharacterManager::leftFoot));
};

}  // namespace kv
