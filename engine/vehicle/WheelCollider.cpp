/*
 * Keeps one wheel's state between physics steps and answers questions about it, while WheelSolver
 * does the casting and the forces. Enabling a wheel enters it in the solver, which then writes its
 * compression, spin and ground hit each step; disabling takes it out.
 */
#include "engine/vehicle/WheelSolver.h"

namespace kv {

Rigidbody* WheelCollider::attachedRigidbody() const {
    // The search starts at the wheel's own object, and the nearest enabled body wins; a disabled
    // one is passed over.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

Rigidbody* WheelCollider::CachedBody() {
    if (!body_ || !body_->enabled()) body_ = attachedRigidbody();
    return body_;
}

void WheelCollider::OnEnable() {
    // Negative means no earlier compression: the solver then takes the suspension's speed as zero,
    // so the damper gives no kick on first contact.
    lastCompression_ = -1.0f;
    body_ = attachedRigidbody();
    WheelSolver::Current().Add(this);
}

void WheelCollider::OnDisable() {
    WheelSolver::Current().Remove(this);
    grounded_ = false;
    static_ = false;
}

void WheelCollider::ResetMotion() {
    omega_ = 0.0f;
    rpm_ = 0.0f;
    lastCompression_ = -1.0f;
    static_ = false;
    grounded_ = false;
    hit_ = {};
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // The caller's `hit` is left untouched when the wheel is in the air.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    Rigidbody* rb = attachedRigidbody();
    Quaternion bodyRotation = rb ? rb->transform()->rotation() : t->rotation();
    Vector3 up = bodyRotation * Vector3::up;
    // Fully compressed puts the wheel at its top, zero lets it hang the whole distance: 0.3 at
    // compression 0.25 gives 0.225 down.
    float travel = suspensionDistance * (1.0f - compression_);
    position = t->position() + bodyRotation * center - up * travel;
    // Applied right to left: spin about the axle, then steering, then the body's rotation.
    rotation = bodyRotation * Quaternion::Euler(0, steerAngle, 0) * Quaternion::Euler(spinAngle_, 0, 0);
}

void WheelCollider::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    if (grounded_) {
        in.BeginObject("hit");
        in.Field("point", hit_.point);
        in.Field("normal", hit_.normal);
        in.Field("force", hit_.force);
        in.Field("forwardSlip", hit_.forwardSlip);
        in.Field("sidewaysSlip", hit_.sidewaysSlip);
        in.Field("collider", static_cast<const Component*>(hit_.collider.get()));
        in.EndObject();
    }
}

}  // namespace kv
