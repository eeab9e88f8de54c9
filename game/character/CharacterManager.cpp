/*
 * Moves a driver between the truck's seat and its own feet, and repeats each change on the other
 * players' copies through buffered calls. `Driving` is the state the rest follows: while it is
 * set, Update() holds the character in the seat and the IK pass puts hands and feet on their
 * goals. Awake() records the seat pose before Start() or a getting out can detach the character.
 * Getting out first settles the transform on a free spot and then gives the body the same pose.
 */
#include "game/character/CharacterManager.h"

#include "game/common/Visibility.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterInput.h"
#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"
#include "game/online/CharacterNetwork.h"
#include "platform/prefs.h"

namespace kv {

namespace {
constexpr const char* kCharacterFolder = "Character";
// The order is shared with the `goals` array in OnAnimatorIK(), which pairs the two by index.
constexpr AvatarIKGoal kLimbs[] = {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::RightFoot,
                                   AvatarIKGoal::LeftFoot};

bool InPlay() { return SceneManager::GetActiveScene().name() == "Play"; }
}  // namespace

std::string CharacterManager::DanceState(int gerakan) { return "Dance " + std::to_string(gerakan); }

// Without a network view the character belongs to this player, as in offline play.
bool CharacterManager::Mine() const { return !networkView || networkView->isMine; }

void CharacterManager::Awake() {
    networkView = GetComponent<NetworkView>();
    // The names must match the strings given to RPC(). They are registered here because replayed
    // calls can arrive before Start().
    rpcs.Register("RPC_Character", &CharacterManager::RPC_Character);
    rpcs.Register("RPC_naikKendaraan", &CharacterManager::RPC_naikKendaraan);
    rpcs.Register("RPC_turunKendaraan", &CharacterManager::RPC_turunKendaraan);
    rpcs.Register("RPC_Dancing", &CharacterManager::RPC_Dancing);
    // A driver's number is its index in this list, both in the stored preference and in
    // RPC_Character, so all players need the same order.
    characters = Resources::LoadAll<Template>(kCharacterFolder);
    if (!animator) animator = GetComponent<Animator>();

    if (InPlay()) {
        // The template's stand-in figure only dresses the seat outside play.
        if (Character) {
            Character->transform()->SetParent(nullptr);
            Character->SetActive(false);
            Object::Destroy(Character.get());
            Character = nullptr;
        }
        int stored = Prefs().GetInt(PrefKeys::CharacterID);
        if (stored < 0 || stored >= static_cast<int>(characters.size())) {
            // The menu stores only drivers it has; anything else seats driver 0 rather than nobody.
            Log::Warning("[CharacterManager] Stored CharacterID {} is outside the {} drivers; driver 0 is seated", stored,
                         characters.size());
            stored = 0;
        }
        if (IsOnlineMode()) {
            // The stored number is this player's own choice, so another player's copy waits for
            // RPC_Character instead.
            if (Mine()) CreateSeatedModel(stored);
            if (namePlayer && networkView) namePlayer->SetText(networkView->ownerNickName);
        } else {
            CreateSeatedModel(stored);
        }
    }

    characterNetwork = GetComponent<CharacterNetwork>();
    characterRigidbody = GetComponent<Rigidbody>();
    characterCollider = GetComponent<Collider>();
    characterController = GetComponent<CharacterController>();
    characterInput = GetComponent<CharacterInput>();
    // The seat pose, which Update() restores every frame of the ride.
    myPosition = transform()->localPosition();
    myRotation = transform()->localRotation();
    Show(Communicator, false);
    // Comes after the seating above, which can replace `animator`; the listener must sit on the
    // one that stays.
    if (animator) ikToken_ = animator->onAnimatorIK.AddListener([this](int) { OnAnimatorIK(); });
}

void CharacterManager::Start() {
    // Start seated, with the walking parts off; a copy that is already on foot gets them back
    // below.
    CharacterComponent(false);
    // The seated pose from the first frame, not only after the first getting in.
    if (animator && Driving) animator->SetBool("DriveBike", true);
    const bool online = IsOnlineMode();
    if (online) {
        if (characterNetwork) characterNetwork->SetEnabled(true);
        // Only the own truck's door carries the entry tag online, so the trigger checks below do
        // not react to another player's door.
        if (DoorSensor) DoorSensor->SetTag(Mine() ? kEntryTag : "Untagged");
    } else if (characterNetwork) {
        characterNetwork->SetEnabled(false);
    }
    if (online && !Driving) {
        // A later joiner's copy whose replayed calls already took the driver out.
        CharacterComponent(true);
        if (animator) animator->SetBool("DriveBike", false);
        Show(CarSound, false);
        if (vehicleAudio) vehicleAudio->SetEnabled(false);
        transform()->SetParent(nullptr);
    }
    // Sent once the object exists on the server, so that a later joiner receives it after the
    // object itself.
    if (online && Mine() && InPlay() && networkView) networkView->RPC("RPC_Character", RpcTarget::OthersBuffered, CharacterID);
}

bool CharacterManager::CreateSeatedModel(int index) {
    // Checked before the old figure is removed, so a bad number, also one from the network, leaves
    // the present driver seated.
    if (index < 0 || index >= static_cast<int>(characters.size()) || !characters[static_cast<std::size_t>(index)]) {
        Log::Warning("[CharacterManager] No driver {} among {}; the seat stays as it is", index, characters.size());
        return false;
    }
    if (Character) {
        // Detached and hidden at once, so the old figure is out of the hierarchy before the
        // animator is rebound, whenever Destroy() takes effect.
        Character->transform()->SetParent(nullptr);
        Character->SetActive(false);
        Object::Destroy(Character.get());
    }
    CharacterID = index;
    Transform* parent = parentObject ? parentObject.get() : transform();
    GameObject* model = Instantiate(*characters[static_cast<std::size_t>(index)], parent);
    model->transform()->SetLocalPosition(Vector3::zero);
    model->transform()->SetLocalRotation(Quaternion::identity);
    Character = model;
    if (Animator* own = GetComponent<Animator>()) {
        animator = own;
        // The animator sits on this object while the bones came with the new model, so it has to
        // look them up again.
        own->Rebind();
    }
    return true;
}

void CharacterManager::RPC_Character(int sapi) { CreateSeatedModel(sapi); }

// True is walking, false is seated. Seated, the body is kinematic and its collider off, so the
// character rides along without pushing against the truck.
void CharacterManager::CharacterComponent(bool active) {
    if (characterController) characterController->SetEnabled(active);
    if (characterRigidbody) characterRigidbody->SetIsKinematic(!active);
    if (characterCollider) characterCollider->SetEnabled(active);
    if (characterInput) characterInput->SetEnabled(active);
}

void CharacterManager::Update() {
    if (!Driving || !Vehicle) return;
    Transform* self = transform();
    // This is also what puts the character back in the seat: ActivitasNaik() sets `Driving` but
    // does not attach it.
    if (self->parent() != Vehicle->transform()) self->SetParent(Vehicle->transform(), false);
    self->SetLocalPosition(myPosition);
    self->SetLocalRotation(myRotation);
}

void CharacterManager::OnAnimatorIK() {
    if (!animator) return;
    const Ref<Transform>* goals[] = {&leftHand, &rightHand, &rightFoot, &leftFoot};
    for (std::size_t i = 0; i < std::size(kLimbs); ++i) {
        const Ref<Transform>& goal = *goals[i];
        // Weight 0 hands the limb back to the animation. It is written every time, as a weight of
        // 1 from the ride would otherwise stay after getting out.
        float weight = Driving && goal ? 1.0f : 0.0f;
        animator->SetIKPositionWeight(kLimbs[i], weight);
        animator->SetIKRotationWeight(kLimbs[i], weight);
        // Past this line the weight is 1, which means `goal` is set.
        if (weight == 0.0f) continue;
        animator->SetIKPosition(kLimbs[i], goal->position());
        animator->SetIKRotation(kLimbs[i], goal->rotation());
    }
}

void CharacterManager::naikKendaraan() {
    ActivitasNaik();
    // Buffered, so that a later joiner also receives it; this copy has already changed above.
    if (IsOnlineMode() && networkView) networkView->RPC("RPC_naikKendaraan", RpcTarget::OthersBuffered);
}

void CharacterManager::turunKendaraan() {
    ActivitasTurun();
    if (IsOnlineMode() && networkView) networkView->RPC("RPC_turunKendaraan", RpcTarget::OthersBuffered);
}

// The receiving side calls the local part directly; going through naikKendaraan() would send the
// call out again.
void CharacterManager::RPC_naikKendaraan() { ActivitasNaik(); }
void CharacterManager::RPC_turunKendaraan() { ActivitasTurun(); }

void CharacterManager::ActivitasNaik() {
    gameObject()->SetTag("Untagged");
    Driving = true;
    // The collider goes off inside the zone, so no leaving is reported: the zone is left now.
    SensorButtonDriving = false;
    CharacterComponent(false);
    if (animator) animator->SetBool("DriveBike", true);
    Show(CarSound, true);
    if (vehicleAudio) vehicleAudio->SetEnabled(true);
    if (IsOnlineMode()) Show(Communicator, false);
}

void CharacterManager::ActivitasTurun() {
    gameObject()->SetTag("Player");
    Driving = false;
    CharacterComponent(true);
    if (animator) animator->SetBool("DriveBike", false);
    Show(CarSound, false);
    if (vehicleAudio) vehicleAudio->SetEnabled(false);
    Transform* self = transform();
    // The door point is read before detaching, while the character still belongs to the truck;
    // detaching then keeps that world pose.
    if (PersonPoint) self->SetPositionAndRotation(PersonPoint->position(), PersonPoint->rotation());
    self->SetParent(nullptr);
    // Upright whatever the truck's lean: only the heading is kept.
    self->SetRotation(Quaternion::Euler(0, self->eulerAngles().y, 0));
    // Ground first, room second: feet below the surface would make the ground itself count as an
    // obstacle.
    StandOnGround();
    StepIntoFreeSpace();
    // The body gets the settled pose directly and starts at rest, so no earlier speed carries over
    // into walking.
    if (characterRigidbody) {
        characterRigidbody->SetPosition(self->position());
        characterRigidbody->SetRotation(self->rotation());
        characterRigidbody->SetVelocity(Vector3::zero);
    }
    if (IsOnlineMode()) Show(Communicator, true);
}

void CharacterManager::StandOnGround() {
    constexpr float kLookAbove = 2.0f;  // m above the point the ground is looked for from
    Transform* self = transform();
    Vector3 at = self->position();
    RaycastHit hit;
    // Only ever raises the character. With the point at height 1.0, ground at 1.3 lifts it there,
    // while ground at 0.7 leaves it to fall the rest.
    if (Physics::Raycast(at + Vector3::up * kLookAbove, Vector3::down, hit, kLookAbove + 0.5f,
                         Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, characterRigidbody.get()) &&
        hit.point.y > at.y)
        self->SetPosition({at.x, hit.point.y, at.z});
}

bool CharacterManager::RoomAt(const Vector3& feet) const {
    auto* capsule = dynamic_cast<CapsuleCollider*>(characterCollider.get());
    float radius = capsule ? capsule->radius() : 0.3f;
    float height = capsule ? capsule->height() : 1.8f;
    // The own truck does not count: the door's spot is beside it, and a truck that leans over
    // it still lets its driver out at the door, upright.
    Rigidbody* own = Vehicle ? Vehicle->GetComponent<Rigidbody>() : nullptr;
    // Three spheres up the body, the lowest clear of the ground it stands on.
    constexpr float kAboveGround = 0.05f;
    // With the fallback sizes the centres are 0.35, 0.9 and 1.5 m up, so the lowest sphere ends
    // 0.05 m above the feet.
    for (float h : {radius + kAboveGround, height * 0.5f, height - radius}) {
        for (Collider* c : Physics::OverlapSphere(feet + Vector3::up * h, radius, Physics::DefaultRaycastLayers,
                                                  QueryTriggerInteraction::Ignore)) {
            if (!c->solid()) continue;
            Rigidbody* body = c->attachedRigidbody();
            // Colliders without a body, such as fixed scenery, are not excused here and count as
            // blocking.
            if (body && ((characterRigidbody && body == characterRigidbody.get()) || body == own)) continue;
            return false;
        }
    }
    return true;
}

void CharacterManager::StepIntoFreeSpace() {
    Transform* self = transform();
    Vector3 door = self->position();
    if (RoomAt(door)) return;
    Transform* truck = Vehicle ? Vehicle->transform() : nullptr;
    if (!truck) {
        Log::Warning("[CharacterManager] No room for the driver beside the door and no truck to walk round");
        return;
    }
    // Around the truck from the door: farther out, then the other side, then ahead and behind.
    Vector3 local = truck->InverseTransformPoint(door);
    // The door's side of the truck. For a door at x = -1.5 the sideways tries are -2.1 and -2.7,
    // then 1.5, 2.1 and 2.7 on the other side.
    float side = local.x < 0.0f ? -1.0f : 1.0f;
    const Vector3 tries[] = {
        local + Vector3{side * 0.6f, 0, 0}, local + Vector3{side * 1.2f, 0, 0}, {-local.x, local.y, local.z},
        {-local.x - side * 0.6f, local.y, local.z}, {-local.x - side * 1.2f, local.y, local.z},
        {local.x, local.y, local.z + 3.0f}, {local.x, local.y, local.z - 6.0f}, {-local.x, local.y, local.z - 6.0f},
    };
    for (const Vector3& t : tries) {
        Vector3 at = truck->TransformPoint(t);
        // Each try really moves the character, because StandOnGround() works on its transform; the
        // room is then checked at the corrected height.
        self->SetPosition(at);
        StandOnGround();
        if (RoomAt(self->position())) {
            Log::Info("[CharacterManager] No room beside the door; the driver gets out {:.1f} m from it",
                      Vector3::Distance(self->position(), door));
            return;
        }
    }
    // The last try left the character elsewhere, so the door position is put back.
    self->SetPosition(door);
    Log::Warning("[CharacterManager] No room for the driver anywhere round the truck; it gets out at the door");
}

bool CharacterManager::PlayDance(int gerakan) {
    std::string state = DanceState(gerakan);
    // The state is looked up first, so an unknown number is reported and PlayDancing() sends
    // nothing to the others.
    if (!animator || !animator->HasState(state)) {
        Log::Warning("[CharacterManager] No emote {} (no state \"{}\"); nothing played", gerakan, state);
        return false;
    }
    animator->Play(state);
    return true;
}

void CharacterManager::PlayDancing(int gerakan) {
    if (!PlayDance(gerakan)) return;
    if (IsOnlineMode() && networkView) networkView->RPC("RPC_Dancing", RpcTarget::OthersBuffered, gerakan);
}

// Plays without sending, so the emote is not passed round again.
void CharacterManager::RPC_Dancing(int gerakan) { PlayDance(gerakan); }

void CharacterManager::OnTriggerStay(Collider& other) {
    // Set on every stay, not just on entering: getting in clears the flag, and a driver who gets
    // out inside the zone needs it back.
    if (other.CompareTag(kEntryTag)) SensorButtonDriving = true;
}

void CharacterManager::OnTriggerExit(Collider& other) {
    if (other.CompareTag(kEntryTag)) SensorButtonDriving = false;
}

void CharacterManager::OnDestroy() {
    // The listener captures `this`, so it must not outlive the component.
    if (animator) animator->onAnimatorIK.RemoveListener(ikToken_);
}

void CharacterManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("characters", static_cast<int>(characters.size()));
    in.Bind("naikKendaraan", this, &CharacterManager::naikKendaraan);
    in.Bind("turunKendaraan", this, &CharacterManager::turunKendaraan);
    in.Bind("PlayDancing", this, &CharacterManager::PlayDancing);
}

}  // namespace kv
