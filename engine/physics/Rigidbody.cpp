/*
 * Moves a rigid body's settings, pose, velocities and forces between the component API and the
 * Bullet body that simulates it. Bullet keeps the centre of mass as its origin, while callers work
 * with the object's own position, so poses are converted by the body's com on the way in and out.
 * Setters that change mass, constraints, gravity or the kinematic state store the value and then
 * push the whole set through ApplyMassProperties. Enabling registers the body with the physics
 * world; from then on its pose is read from Bullet instead of the transform.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace kv {

PhysicsBody::PhysicsBody(Rigidbody* o) : owner(o) {
    // Mass 1 and unit inertia are placeholders until ApplyMassProperties runs. There is no motion
    // state, so poses are exchanged explicitly. Bullet keeps the raw compound pointer, which holds
    // because compound is declared before rb and so is destroyed after it.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &compound, btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    rb = std::make_unique<btRigidBody>(info);
    rb->setUserIndex(static_cast<int>(PhysicsKind::Body));
    rb->setUserPointer(this);
    rb->setSleepingThresholds(0.005f, 0.005f);
}

PhysicsBody::~PhysicsBody() = default;

// With com (0, 0.5, 0), no rotation and the object at (0, 1, 0), Bullet's origin becomes (0, 1.5,
// 0). Position() undoes this with the same com, so both must see the same value.
btTransform PhysicsBody::CenterTransform(const Vector3& position, const Quaternion& rotation) const {
    return btTransform(ToBt(rotation), ToBt(position + rotation * com));
}

Vector3 PhysicsBody::Position() const {
    const btTransform& t = rb->getWorldTransform();
    Quaternion q = FromBt(t.getRotation());
    return FromBt(t.getOrigin()) - q * com;
}

Quaternion PhysicsBody::Rotation() const { return FromBt(rb->getWorldTransform().getRotation()); }

void PhysicsBody::ApplyMassProperties() {
    bool dynamic = !owner->isKinematic();
    btVector3 inertia(0, 0, 0);
    float mass = dynamic ? owner->mass() : 0.0f;
    if (dynamic) {
        // Without child shapes there is nothing to derive inertia from, so a tenth of the mass is
        // used per axis: mass 2 gives 0.2. Zero would make Bullet treat the body as unable to
        // turn.
        if (compound.getNumChildShapes() > 0) compound.calculateLocalInertia(mass, inertia);
        else inertia = btVector3(1, 1, 1) * mass * 0.1f;
    }
    rb->setMassProps(mass, inertia);
    int flags = rb->getCollisionFlags();
    flags = dynamic ? flags & ~btCollisionObject::CF_KINEMATIC_OBJECT : flags | btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    // setActivationState does nothing once the state is DISABLE_DEACTIVATION, so returning to
    // dynamic has to force the change; otherwise the body could never sleep again.
    if (!dynamic) rb->setActivationState(DISABLE_DEACTIVATION);
    else if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    int c = owner->constraints();
    rb->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    rb->setFlags(owner->useGravity() ? rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The flag only stops the world from assigning its gravity to this body. Acceleration already
    // stored would keep acting, so it is cleared too.
    if (!owner->useGravity()) rb->setGravity(btVector3(0, 0, 0));
    // Refreshes the world-space inverse inertia at once, because AddTorque reads it and may be
    // called before the next step.
    rb->updateInertiaTensor();
}

void PhysicsBody::ApplyDamping(float dt) {
    // The same slowing per second as v /= 1 + drag * dt each step.
    auto convert = [dt](float drag) {
        if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
        // Bullet scales velocity by (1 - damping)^dt each step, so this solves for the damping
        // that makes that factor 1 / (1 + drag * dt). Drag 1 at dt 0.02 gives 1 - 1.02^-50, about
        // 0.63, and each step then keeps 1 / 1.02 of the velocity. The result depends on dt.
        return std::clamp(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt), 0.0f, 1.0f);
    };
    rb->setDamping(convert(owner->drag()), convert(owner->angularDrag()));
}

// ---------------------------------------------------------------------------------------------

Rigidbody::Rigidbody() : body_(std::make_unique<PhysicsBody>(this)) {}

// The world holds a raw pointer to the body, so it must be told before body_ is freed, unless the
// engine is already gone.
Rigidbody::~Rigidbody() {
    if (body_->registered && Engine::Exists()) PhysicsWorld::Current().Unregister(body_.get());
}

void Rigidbody::Awake() {}

void Rigidbody::OnEnable() {
    Transform* t = transform();
    // The pose goes in before Register, since position() trusts Bullet as soon as the body is
    // registered. Equal previous and current poses leave interpolation nothing stale to blend
    // from.
    body_->rb->setWorldTransform(body_->CenterTransform(t->position(), t->rotation()));
    body_->prevPosition = body_->curPosition = t->position();
    body_->prevRotation = body_->curRotation = t->rotation();
    PhysicsWorld::Current().Register(body_.get());
}

void Rigidbody::OnDisable() { PhysicsWorld::Current().Unregister(body_.get()); }
void Rigidbody::OnDestroy() { PhysicsWorld::Current().Unregister(body_.get()); }

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is rejected as well; the old mass stays.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Warning("[Rigidbody] '{}': mass {} ignored, it must be positive", name(), mass);
        return;
    }
    mass_ = mass;
    body_->ApplyMassProperties();
}

// Only stored here; it reaches Bullet through ApplyDamping. Negative values and NaN become 0.
void Rigidbody::SetDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::SetAngularDrag(float angularDrag) { angularDrag_ = std::max(0.0f, angularDrag); }

Vector3 Rigidbody::centerOfMass() const {
    // Pending shape changes can shift the centre, so this getter may sync the whole world first.
    if (body_->registered && body_->shapeDirty && Engine::Exists()) PhysicsWorld::Current().Sync();
    return body_->com;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    // The pose must be read with the old com. With Bullet's origin at (0, 0, 0) and com going from
    // zero to (0, 1, 0), reading afterwards would report the object at (0, -1, 0).
    Vector3 pos = position();
    Quaternion rot = rotation();
    body_->customCom = true;
    body_->com = local;
    body_->shapeDirty = true;
    if (body_->registered) PhysicsWorld::Current().TopologyChanged();
    body_->rb->setWorldTransform(body_->CenterTransform(pos, rot));
}

void Rigidbody::ResetCenterOfMass() {
    body_->customCom = false;
    body_->shapeDirty = true;
    if (body_->registered) PhysicsWorld::Current().TopologyChanged();
}

Vector3 Rigidbody::worldCenterOfMass() const { return FromBt(body_->rb->getWorldTransform().getOrigin()); }

Vector3 Rigidbody::velocity() const { return FromBt(body_->rb->getLinearVelocity()); }
void Rigidbody::SetVelocity(const Vector3& v) {
    body_->rb->setLinearVelocity(ToBt(v));
    // A sleeping body is not integrated, so a nonzero velocity has to wake it; setting zero leaves
    // it asleep.
    if (v.sqrMagnitude() > 0.0f) body_->rb->activate(true);
}
Vector3 Rigidbody::angularVelocity() const { return FromBt(body_->rb->getAngularVelocity()); }
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    body_->rb->setAngularVelocity(ToBt(w));
    if (w.sqrMagnitude() > 0.0f) body_->rb->activate(true);
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    // Bullet expects the offset from the centre of mass in world axes, and adds the spin's share
    // at that offset to the linear velocity.
    return FromBt(body_->rb->getVelocityInLocalPoint(ToBt(p) - body_->rb->getWorldTransform().getOrigin()));
}

void Rigidbody::SetIsKinematic(bool value) {
    isKinematic_ = value;
    body_->ApplyMassProperties();
}
void Rigidbody::SetDetectCollisions(bool value) {
    detectCollisions_ = value;
    if (body_->registered) {
        auto& w = PhysicsWorld::Current().world();
        w.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body_->rb->getBroadphaseHandle(), w.getDispatcher());
    }
}
void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    body_->ApplyMassProperties();
}
void Rigidbody::SetConstraints(int flags) {
    constraints_ = flags;
    body_->ApplyMassProperties();
}

Vector3 Rigidbody::position() const {
    return body_->registered ? body_->Position() : transform()->position();
}
Quaternion Rigidbody::rotation() const { return body_->registered ? body_->Rotation() : transform()->rotation(); }

void Rigidbody::SetPosition(const Vector3& p) {
    Quaternion r = rotation();
    btTransform pose = body_->CenterTransform(p, r);
    body_->rb->setWorldTransform(pose);
    body_->rb->setInterpolationWorldTransform(pose);
    // Overwriting both poses makes this a teleport: an interpolated body does not glide from the
    // old place.
    body_->prevPosition = body_->curPosition = p;
    transform()->SetPosition(p);
    // Taken after the transform is written, so the recorded version includes this move.
    body_->syncedVersion = transform()->version();
    if (body_->registered) PhysicsWorld::Current().world().updateSingleAabb(body_->rb.get());
}

void Rigidbody::SetRotation(const Quaternion& q) {
    // The turn pivots on the object's position, not its centre of mass. With com (1, 0, 0), a
    // quarter turn about z moves Bullet's origin from (1, 0, 0) to (0, 1, 0) relative to the
    // object.
    Vector3 p = position();
    btTransform pose = body_->CenterTransform(p, q);
    body_->rb->setWorldTransform(pose);
    body_->rb->setInterpolationWorldTransform(pose);
    body_->prevRotation = body_->curRotation = q;
    transform()->SetRotation(q);
    body_->syncedVersion = transform()->version();
    if (body_->registered) PhysicsWorld::Current().world().updateSingleAabb(body_->rb.get());
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!isKinematic_) {
        SetPosition(p);
        return;
    }
    // The first move fills in the other half of the target with the current rotation; a pending
    // target keeps its own. MovePosition and MoveRotation therefore combine in either order.
    if (!body_->kinematicTarget) body_->targetRotation = rotation();
    body_->targetPosition = p;
    body_->kinematicTarget = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!isKinematic_) {
        SetRotation(q);
        return;
    }
    if (!body_->kinematicTarget) body_->targetPosition = position();
    body_->targetRotation = q;
    body_->kinematicTarget = true;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& rb = *body_->rb;
    rb.activate(true);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(ToBt(f)); break;
        // Bullet divides by mass, so multiplying first cancels it. For mass 2 and f of 10, Force
        // accelerates by 5 and Acceleration by 10.
        case ForceMode::Acceleration: rb.applyCentralForce(ToBt(f * mass_)); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(f)); break;
        // Setting velocity directly bypasses the linear factor that forces and impulses pass
        // through, so frozen axes are masked here.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(f) * rb.getLinearFactor()); break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& rb = *body_->rb;
    rb.activate(true);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(ToBt(t)); break;
        case ForceMode::Acceleration: {
            // Torque is inertia times angular acceleration, and Bullet stores only the inverse.
            // Kinematic bodies, whose inverse is zero and cannot be inverted, have already
            // returned.
            btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
            rb.applyTorque(inertia * ToBt(t));
            break;
        }
        case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(t)); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(t) * rb.getAngularFactor());
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& rb = *body_->rb;
    rb.activate(true);
    btVector3 rel = ToBt(p) - rb.getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: rb.applyForce(ToBt(f), rel); break;
        case ForceMode::Acceleration: rb.applyForce(ToBt(f * mass_), rel); break;
        case ForceMode::Impulse: rb.applyImpulse(ToBt(f), rel); break;
        // The centre of mass gains exactly f in velocity on free axes; the spin added still
        // depends on the offset and the inertia.
        case ForceMode::VelocityChange: rb.applyImpulse(ToBt(f * mass_), rel); break;
    }
}

void Rigidbody::Sleep() {
    body_->rb->setLinearVelocity(btVector3(0, 0, 0));
    body_->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Velocities are cleared first so that waking does not resume the old motion. A kinematic body
    // ignores this state change and stays active.
    body_->rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() { body_->rb->activate(true); }

void Rigidbody::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("centerOfMass", centerOfMass());
    in.Field("velocity", velocity());
    in.Field("angularVelocity", angularVelocity());
    in.Field("interpolation", interpolation == RigidbodyInterpolation::Interpolate ? "Interpolate" : "None");
}

}  // namespace kv
