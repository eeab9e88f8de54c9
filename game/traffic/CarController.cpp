/*
 * Turns throttle and brake input into wheel torques and direct corrections of the body's velocity.
 * Configure builds the wheel colliders beforehand; Awake and Start then prepare the body and the
 * visuals. Each Move runs the whole chain, and its last step, traction control, adjusts
 * m_CurrentTorque for the drive step of the next Move. The wheel arrays share one order, FR, FL,
 * RR, RL, so an index means the same wheel in both and 2 and 3 are the rear pair.
 */
#include "game/traffic/CarController.h"

#include "platform/rendering.h"

#include <cmath>
#include <string>

namespace kv {

namespace {
// Metres per second to miles per hour: 10 m/s reads as about 22.4. CapSpeed works in km/h instead,
// so the two figures don't compare directly.
constexpr float kMph = 2.236936f;
}

void CarController::Awake() {
    m_Rigidbody = gameObject()->GetOrAddComponent<Rigidbody>();
    m_Rigidbody->SetMass(1500.0f);
    m_Rigidbody->SetDrag(0.1f);
    m_Rigidbody->SetAngularDrag(0.05f);
    // Traction control moves this by 5 per call, so starting from zero would take 800 calls to
    // reach 4000.
    m_CurrentTorque = m_FullTorqueOverAllWheels;
    if (useCustomCenterOfMass) m_Rigidbody->SetCenterOfMass(centerOfMassOffset);
}

void CarController::Start() {
    wheel = {wheelsTransforms.WheelFR, wheelsTransforms.WheelFL, wheelsTransforms.WheelRR, wheelsTransforms.WheelRL};
}

// Copies each collider's simulated pose, with its suspension travel, steering and spin, to the
// visual wheel; an unset collider or visual is skipped.
void CarController::Update() {
    for (std::size_t i = 0; i < WheelColliders.size(); ++i) {
        if (!WheelColliders[i]) continue;
        Vector3 position;
        Quaternion rotation;
        WheelColliders[i]->GetWorldPose(position, rotation);
        if (wheel[i]) wheel[i]->SetPositionAndRotation(position, rotation);
    }
}

float CarController::CurrentSpeed() const { return m_Rigidbody ? m_Rigidbody->velocity().magnitude() * kMph : 0.0f; }

// Only the throttle is clamped; footbrake goes on as given, so callers keep it within 0 to 1.
void CarController::Move(float accel, float footbrake, float handbrake, float steering) {
    (void)handbrake;
    (void)steering;
    accel = Mathf::Clamp(accel, 0.0f, 1.0f);
    accelInput_ = accel;
    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();
    AddDownForce();
    TractionControl();
}

// Turns the velocity by the yaw gained since the last grounded call, so the car goes where it
// points instead of sliding sideways. One wheel off the ground ends it early, because a car in the
// air must keep its path.
void CarController::SteerHelper() {
    if (!m_Rigidbody) return;
    for (auto& w : WheelColliders) {
        WheelHit hit;
        if (!w || !w->GetGroundHit(hit) || hit.normal == Vector3::zero) return;
    }
    float heading = transform()->eulerAngles().y;
    // Skips jumps in heading, such as a repositioned car or the wrap from 359 to 1 degrees, which
    // would otherwise swing the velocity round. The new heading is stored either way, so the next
    // call starts from it.
    if (std::fabs(m_OldRotation - heading) < 10.0f) {
        Quaternion turn = Quaternion::AngleAxis(heading - m_OldRotation, Vector3::up);
        m_Rigidbody->SetVelocity(turn * m_Rigidbody->velocity());
    }
    m_OldRotation = heading;
}

void CarController::ApplyDrive(float accel, float footbrake) {
    // Extra throttle against the grade: 0.5 becomes 0.7, and 0.9 stops at 1. It applies at zero
    // throttle too.
    if (IsOnSlope()) accel = Mathf::Clamp(accel + 0.2f, 0.0f, 1.0f);
    auto motor = [&](std::size_t i, float torque) {
        if (WheelColliders[i]) WheelColliders[i]->motorTorque = torque;
    };
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive:
            motor(0, accel * m_CurrentTorque * 0.5f);
            motor(1, accel * m_CurrentTorque * 0.5f);
            break;
        case CarDriveType::RearWheelDrive:
            // The factor shares the torque among the driven wheels: at full throttle and 4000,
            // each rear wheel gets 2000.
            motor(2, accel * m_CurrentTorque * 0.5f);
            motor(3, accel * m_CurrentTorque * 0.5f);
            break;
        case CarDriveType::FourWheelDrive:
            for (std::size_t i = 0; i < 4; ++i) motor(i, accel * m_CurrentTorque * 0.25f);
            break;
    }
    Vector3 velocity = m_Rigidbody ? m_Rigidbody->velocity() : Vector3::zero;
    for (auto& w : WheelColliders) {
        if (!w) continue;
        // Brakes apply only when rolling forward above 5 mph, about 2.2 m/s, with the motion
        // within 10 degrees of the nose. Otherwise the same pedal means reverse.
        if (CurrentSpeed() > 5.0f && Vector3::Angle(transform()->forward(), velocity) < 10.0f) {
            w->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0.0f) {
            // The brake is released first, or it would hold the wheel against the reverse torque,
            // which replaces the drive torque set above.
            w->brakeTorque = 0.0f;
            w->motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

void CarController::CapSpeed() {
    if (!m_Rigidbody) return;
    Vector3 v = m_Rigidbody->velocity();
    // Rescales the velocity and keeps its direction: 150 km/h allows about 41.7 m/s. The vertical
    // part counts too, so a fast fall is also capped.
    if (v.magnitude() * 3.6f > m_Topspeed) m_Rigidbody->SetVelocity(v.normalized() * (m_Topspeed / 3.6f));
}

void CarController::AddDownForce() {
    if (!m_Rigidbody) return;
    // Pushes along the car's own down axis, in proportion to speed: with 300 at 20 m/s the force
    // is 6000.
    m_Rigidbody->AddForce(-transform()->up() * (m_Downforce * m_Rigidbody->velocity().magnitude()));
}

void CarController::TractionControl() {
    WheelHit hit;
    auto adjust = [&](std::size_t i) {
        if (WheelColliders[i]) WheelColliders[i]->GetGroundHit(hit);
        AdjustTorque(hit.forwardSlip);
    };
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive: adjust(0); adjust(1); break;
        case CarDriveType::RearWheelDrive: adjust(2); adjust(3); break;
        case CarDriveType::FourWheelDrive:
            for (std::size_t i = 0; i < 4; ++i) adjust(i);
            break;
    }
}

// Runs once per driven wheel on a shared torque, so two slipping rear wheels take 4000 down to
// 3990 in one Move, and two gripping ones bring it back as slowly.
void CarController::AdjustTorque(float forwardSlip) {
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque > 0.0f) {
        m_CurrentTorque -= 5.0f;
    } else {
        m_CurrentTorque += 5.0f;
        if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
    }
}

bool CarController::IsOnSlope() const {
    RaycastHit hit;
    // No ground within 1.5 m counts as level, so an airborne car gets no slope boost.
    if (!Physics::Raycast(transform()->position(), Vector3::down, hit, 1.5f)) return false;
    return Vector3::Angle(hit.normal, Vector3::up) > 10.0f;
}

void CarController::Configure() {
    useCustomCenterOfMass = true;
    centerOfMassOffset = {0.0f, 0.4f, 0.0f};
    transform()->SetPosition(Vector3::zero);
    gameObject()->SetTag("Car");
    gameObject()->SetLayer(6);

    struct Slot {
        Ref<Transform>& model;
        const char* name;
    };
    const Slot slots[] = {{wheelsTransforms.WheelFR, "WheelFR"},
                          {wheelsTransforms.WheelFL, "WheelFL"},
                          {wheelsTransforms.WheelRR, "WheelRR"},
                          {wheelsTransforms.WheelRL, "WheelRL"}};
    for (const auto& slot : slots) {
        if (!slot.model) slot.model = GetTransformWheel(slot.name);
        if (!slot.model) continue;
        if (auto* renderer = slot.model->GetComponent<Renderer>()) {
            renderer->shadowCastingMode = ShadowCastingMode::Off;
            renderer->receiveShadows = false;
        }
    }

    m_Rigidbody = gameObject()->GetOrAddComponent<Rigidbody>();
    if (m_Rigidbody->mass() < 2000.0f) m_Rigidbody->SetMass(2000.0f);
    m_Rigidbody->interpolation = RigidbodyInterpolation::Interpolate;

    // SetWheelComponent reads its models from this array, and Start has not run at set-up time, so
    // it must be filled before the loop.
    wheel = {wheelsTransforms.WheelFR, wheelsTransforms.WheelFL, wheelsTransforms.WheelRR, wheelsTransforms.WheelRL};
    WheelColliders = {};
    for (int i = 0; i < 4; ++i) {
        WheelColliders[static_cast<std::size_t>(i)] = SetWheelComponent(i);
        if (!WheelColliders[static_cast<std::size_t>(i)]) return;  // the error is logged
    }
}

Transform* CarController::GetTransformWheel(std::string_view wheelName) const {
    for (auto* go : GameObject::FindAll(true)) {
        Transform* parent = go->transform()->parent();
        // The root test tells this car's wheels from same-named ones on other cars; it matches
        // only while the car is the top of its hierarchy.
        if (go->name() == wheelName && parent && parent->root() == transform()) return go->transform();
    }
    return nullptr;
}

WheelCollider* CarController::SetWheelComponent(int w) {
    Transform* model = (w >= 0 && w < 4) ? wheel[static_cast<std::size_t>(w)].get() : nullptr;
    if (!model) {
        Log::Error("[CarController] {}: no wheel model for wheel {}; set-up stopped", gameObject()->name(), w);
        return nullptr;
    }
    auto* filter = model->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) {
        Log::Error("[CarController] {}: wheel model {} has no mesh to size its collider; set-up stopped",
                   gameObject()->name(), model->gameObject()->name());
        return nullptr;
    }
    std::string name = model->gameObject()->name() + "-WheelCollider";
    // A collider from an earlier set-up goes, so running the command again leaves one per wheel.
    if (Transform* old = transform()->Find(name)) Object::DestroyImmediate(old->gameObject());

    auto* go = GameObject::Create(name, transform());
    // Position comes from the model but rotation from the car, so a wheel model with turned axes
    // still gets a collider that rolls along the car.
    go->transform()->SetPositionAndRotation(model->position(), transform()->rotation());
    auto* collider = go->AddComponent<WheelCollider>();
    collider->suspensionDistance = 0.28f;
    // Half the mesh's z size, scaled by the model's own z scale and cut to 92%: a 1 m wheel at
    // scale 1 gives 0.46 m. Scales of parent objects are not included.
    collider->radius = filter->sharedMesh()->bounds().size().z * model->localScale().z * 0.5f * 0.92f;
    collider->mass = 100.0f;
    return collider;
}

void CarController::Inspect(Inspector& in) {
    in.Field("m_CarDriveType", static_cast<int>(m_CarDriveType));
    InspectFields(in, *this, inspected);
    in.Field("CurrentSpeed", CurrentSpeed());
    in.Bind("Configure", this, &CarController::Configure);
}

}  // namespace kv
