#include "engine/vehicle/WheelSolver.h"

#include "engine/physics/MeshRay.h"
#include "engine/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int kPasses = 4;
constexpr float kStaticSpeed = 0.1f;    // m/s: below this a contact can be held still
constexpr float kHoldCorrection = 0.2f; // share of the drift from the held point removed per step
constexpr float kMinSlipSpeed = 1.0f;   // m/s: slip is measured against at least this speed

const btCollisionObject* ObjectOf(Rigidbody& body) { return body.body()->rb.get(); }

// The rigid body a wheel stands on: the one whose object its cast met. A collider outside any
// body stands for itself, as the world simulates it (asking the collider walks its parents).
Rigidbody* GroundBodyOf(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(PhysicsKind::Body) ? static_cast<PhysicsBody*>(o->getUserPointer())->owner
                                                                     : nullptr;
}

// A wheel stands on static ground and on bodies at least as heavy as its own vehicle
// (`lightest`, kg). Something lighter (the walking driver, a car under the truck) cannot carry
// it: a wheel's load pressed on a 70 kg body flung that body at hundreds of m/s, and a truck
// whose wheels climbed the car it hit was thrown onto its side. Its body pushes them instead.
bool Accepts(const btCollisionObject* o, const btCollisionObject* self, int mask, float lightest) {
    if (o == self) return false;
    if (PhysicsWorld::IsTrigger(o) || !PhysicsWorld::IsSolid(o)) return false;
    if (!((mask >> PhysicsWorld::LayerOf(o)) & 1)) return false;
    if (o->getUserIndex() == static_cast<int>(PhysicsKind::Body)) {
        auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
        if (!b->owner->detectCollisions() || b->colliders.empty()) return false;
        if (!b->owner->isKinematic() && b->owner->mass() < lightest) return false;
    }
    return true;
}

struct Ray final : btCollisionWorld::ClosestRayResultCallback {
    Ray(const btVector3& a, const btVector3& b, const btCollisionObject* s, int m, float l)
        : ClosestRayResultCallback(a, b), self(s), mask(m), lightest(l) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return Accepts(static_cast<const btCollisionObject*>(p->m_clientObject), self, mask, lightest);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) override {
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, world);
    }
    const btCollisionObject* self;
    int mask;
    float lightest;
    int child = -1;
};

struct Sweep final : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& a, const btVector3& b, const btCollisionObject* s, int m, float l)
        : ClosestConvexResultCallback(a, b), self(s), mask(m), lightest(l) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return Accepts(static_cast<const btCollisionObject*>(p->m_clientObject), self, mask, lightest);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, world);
    }
    const btCollisionObject* self;
    int mask;
    float lightest;
    int child = -1;
};

// The objects whose bounds touch a box: one broadphase query for all of a body's ray wheels,
// where a ray each walked both of the broadphase's trees (a fifth of a traffic step).
struct NearWheels final : btBroadphaseAabbCallback {
    explicit NearWheels(std::vector<btBroadphaseProxy*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
    std::vector<btBroadphaseProxy*>& out;
};

float EffectiveInverse(float invMass, const btMatrix3x3& invI, const btVector3& r, const btVector3& d) {
    btVector3 rd = r.cross(d);
    return invMass + rd.dot(invI * rd);
}

}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    float value;
    if (s <= extremumSlip) {
        float t = extremumSlip > 0.0f ? s / extremumSlip : 1.0f;
        value = extremumValue * t * (2.0f - t);  // rises steeply, flat at the extremum
    } else if (s < asymptoteSlip) {
        float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        float smooth = t * t * (3.0f - 2.0f * t);
        value = extremumValue + (asymptoteValue - extremumValue) * smooth;
    } else {
        value = asymptoteValue;
    }
    return value * stiffness;
}

struct WheelSolver::Row {
    WheelCollider* wheel;
    btVector3 r, n, f, s, up;
    float kf, ks, kn;    // inverse effective masses
    float load;          // N
    float limitF, limitS;  // impulse limits from the slip curves
    float peakF, peakS;    // the most the tyre can give each way: the friction ellipse
    float muF, muS, muPeakF, muPeakS;
    float jf = 0, js = 0, jn = 0;
    float brakeLimit;    // spin the brake can take out this step, rad/s
    float jb = 0;        // spin the brake has taken out so far this step, rad/s
    float inertia;
    float stopBias;      // separation speed wanted past the hard stop
    bool hardStop;
    bool holdF, holdS;
    btVector3 drift;
    btVector3 groundVelocity;
    Rigidbody* ground;
};

WheelSolver::WheelSolver() {
    hook_ = PhysicsWorld::Current().AddPreStep([this](float dt) { Step(dt); });
}

WheelSolver::~WheelSolver() {
    if (Engine::Exists()) PhysicsWorld::Current().RemovePreStep(hook_);
}

void WheelSolver::Add(WheelCollider* w) {
    if (std::find(wheels_.begin(), wheels_.end(), w) == wheels_.end()) wheels_.push_back(w);
}
void WheelSolver::Remove(WheelCollider* w) { std::erase(wheels_, w); }
void WheelSolver::Add(VehicleController* v) {
    if (std::find(vehicles_.begin(), vehicles_.end(), v) == vehicles_.end()) vehicles_.push_back(v);
}
void WheelSolver::Remove(VehicleController* v) { std::erase(vehicles_, v); }

void WheelSolver::Step(float dt) {
    for (std::size_t i = 0; i < vehicles_.size(); ++i) vehicles_[i]->Step(dt);
    // Wheels grouped by their body, bodies in the order their first wheel was enabled. The
    // groups are reused from step to step (only the first `used` are this step's), so their
    // wheel lists keep their room.
    std::size_t used = 0;
    for (WheelCollider* w : wheels_) {
        Rigidbody* body = w->CachedBody();
        if (!body) continue;
        auto end = groups_.begin() + static_cast<std::ptrdiff_t>(used);
        auto it = std::find_if(groups_.begin(), end, [body](const Group& g) { return g.body == body; });
        if (it == end) {
            if (used == groups_.size()) groups_.emplace_back();
            it = groups_.begin() + static_cast<std::ptrdiff_t>(used++);
            it->body = body;
            it->wheels.clear();
        }
        it->wheels.push_back(w);
    }
    for (std::size_t i = 0; i < used; ++i)
        SolveBody(*groups_[i].body, groups_[i].wheels.data(), static_cast<int>(groups_[i].wheels.size()), dt);
}

// What one body's solve reads and changes: its mass, pose and the velocity it is heading for.
struct WheelSolver::Body {
    Rigidbody& body;
    btRigidBody& rb;
    bool dynamic;
    float invMass;
    btMatrix3x3 invI;
    btTransform pose;
    btVector3 com, up;
    Quaternion rotation;
    float g;         // m/s², the gravity's pull
    btVector3 v, w;  // predicted linear (m/s) and angular (rad/s) velocity at the end of the step

    void ApplyImpulse(const Row& row, const btVector3& dir, float j) {
        v += dir * (j * invMass);
        w += invI * (row.r.cross(dir) * j);
    }
};

// Where a wheel's cast met the ground, if it did.
struct WheelSolver::Contact {
    bool hit = false;
    float centerDistance = 0;  // m, from the wheel's top to its centre
    btVector3 normal{0, 1, 0};
    Collider* collider = nullptr;
    Rigidbody* ground = nullptr;
};

void WheelSolver::SolveBody(Rigidbody& body, WheelCollider* const* wheels, int count, float dt) {
    Body b = StartBody(body, dt);
    ShareLoad(b, wheels, count);
    GatherNearRays(b, wheels, count);
    rows_.clear();
    for (int i = 0; i < count; ++i) AddRow(b, *wheels[i], dt);
    for (int pass = 0; pass < kPasses; ++pass)
        for (auto& row : rows_) SolveRow(b, row, dt);
    ApplyForces(b, dt);
    for (int i = 0; i < count; ++i) {
        WheelCollider& wc = *wheels[i];
        wc.rpm_ = wc.omega_ * 60.0f / (2.0f * Mathf::PI);
        wc.spinAngle_ = std::fmod(wc.spinAngle_ + wc.omega_ * dt * Mathf::Rad2Deg, 360.0f);
    }
}

WheelSolver::Body WheelSolver::StartBody(Rigidbody& body, float dt) {
    btRigidBody& rb = *body.body()->rb;
    bool dynamic = rb.isInWorld() && rb.getInvMass() > 0.0f;
    btTransform pose = rb.getWorldTransform();
    Body b{body,
           rb,
           dynamic,
           dynamic ? rb.getInvMass() : 0.0f,
           dynamic ? rb.getInvInertiaTensorWorld() : btMatrix3x3::getIdentity() * 0.0f,
           pose,
           pose.getOrigin(),
           pose.getBasis() * btVector3(0, 1, 0),
           FromBt(pose.getRotation()),
           Physics::gravity().magnitude(),
           rb.getLinearVelocity(),
           rb.getAngularVelocity()};
    // Predicted velocity at the end of this step before the wheels act.
    if (dynamic) {
        b.v += rb.getTotalForce() * b.invMass * dt * rb.getLinearFactor();
        b.w += b.invI * rb.getTotalTorque() * dt * rb.getAngularFactor();
    }
    return b;
}

// How the body's mass rests on the wheels: equal shares corrected for the moment about the
// centre of mass (the least-squares split).
void WheelSolver::ShareLoad(const Body& b, WheelCollider* const* wheels, int count) {
    float totalMass = b.dynamic ? 1.0f / b.invMass : 0.0f;
    btVector3 right = b.pose.getBasis() * btVector3(1, 0, 0), fwd = b.pose.getBasis() * btVector3(0, 0, 1);
    double s1 = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    std::array<std::pair<double, double>, 16> coords{};
    int m = std::min(count, 16);
    for (int i = 0; i < m; ++i) {
        btVector3 top = ToBt(wheels[i]->transform()->position()) - b.com;
        double a = top.dot(right), c = top.dot(fwd);
        coords[static_cast<std::size_t>(i)] = {a, c};
        s1 += 1;
        sa += a;
        sb += c;
        saa += a * a;
        sbb += c * c;
        sab += a * c;
    }
    // Solve (A A^T) y = (M, 0, 0), shares = A^T y.
    double A[3][3] = {{s1, sa, sb}, {sa, saa, sab}, {sb, sab, sbb}};
    double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                 A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    std::array<double, 16> share{};
    double sum = 0;
    if (std::fabs(det) > 1e-9) {
        double c00 = (A[1][1] * A[2][2] - A[1][2] * A[2][1]) / det;
        double c10 = -(A[1][0] * A[2][2] - A[1][2] * A[2][0]) / det;
        double c20 = (A[1][0] * A[2][1] - A[1][1] * A[2][0]) / det;
        for (int i = 0; i < m; ++i) {
            auto [a, c] = coords[static_cast<std::size_t>(i)];
            share[static_cast<std::size_t>(i)] = std::max(0.0, totalMass * (c00 + c10 * a + c20 * c));
            sum += share[static_cast<std::size_t>(i)];
        }
    }
    for (int i = 0; i < m; ++i)
        wheels[i]->sprungMass_ = sum > 0 ? static_cast<float>(share[static_cast<std::size_t>(i)] * totalMass / sum)
                                         : totalMass / static_cast<float>(m);
}

btVector3 WheelSolver::WheelTop(const Body& b, const WheelCollider& wc) {
    return ToBt(wc.transform()->position() + b.rotation * wc.center);
}

void WheelSolver::GatherNearRays(const Body& b, WheelCollider* const* wheels, int count) {
    nearRays_.clear();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const WheelCollider& wc = *wheels[i];
        if (wc.cast != WheelCollider::Cast::Ray) continue;
        btVector3 top = WheelTop(b, wc);
        btVector3 to = top - b.up * (std::max(wc.suspensionDistance, 0.0f) + std::max(wc.radius, 0.01f));
        lo.setMin(top);
        lo.setMin(to);
        hi.setMax(top);
        hi.setMax(to);
        any = true;
    }
    if (!any) return;
    NearWheels near(nearRays_);
    PhysicsWorld::Current().world().getBroadphase()->aabbTest(lo, hi, near);
}

WheelSolver::Contact WheelSolver::CastWheel(const Body& b, const WheelCollider& wc, const btVector3& top, float travel,
                                            float radius) {
    btDiscreteDynamicsWorld& world = PhysicsWorld::Current().world();
    btVector3 down = -b.up;
    Contact contact;
    const float lightest = b.dynamic ? 1.0f / b.invMass : 0.0f;
    if (wc.cast == WheelCollider::Cast::Ray) {
        btVector3 to = top + down * (travel + radius);
        // Each object near the body's rays, tested as the world's ray test tests what its
        // broadphase finds on the way.
        Ray cb(top, to, ObjectOf(b.body), wc.layerMask, lightest);
        const btTransform from(btQuaternion::getIdentity(), top), until(btQuaternion::getIdentity(), to);
        for (btBroadphaseProxy* proxy : nearRays_) {
            if (cb.m_closestHitFraction == 0) break;
            if (!cb.needsCollision(proxy)) continue;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!RayTestStaticMesh(top, to, *object, cb))
                btCollisionWorld::rayTestSingle(from, until, object, object->getCollisionShape(), object->getWorldTransform(), cb);
        }
        if (cb.hasHit()) {
            contact.hit = true;
            contact.centerDistance = cb.m_closestHitFraction * (travel + radius) - radius;
            contact.normal = cb.m_hitNormalWorld.normalized();
            contact.collider = PhysicsWorld::ColliderOf(cb.m_collisionObject, cb.child);
            contact.ground = GroundBodyOf(cb.m_collisionObject);
        }
    } else {
        // Swept from above the top so a wheel pressed past its stop still finds the ground.
        btVector3 from = top + b.up * radius, to = top + down * travel;
        auto sweep = [&](float r, Sweep& cb) {
            // A smaller ball rides with its bottom on the tyre's: the same travel, the same distance.
            btVector3 drop = down * (radius - r);
            SweepSphere(world, r, from + drop, to + drop, cb);
        };
        Sweep cb(from, to, ObjectOf(b.body), wc.layerMask, lightest);
        sweep(radius, cb);
        Sweep* used = &cb;
        Sweep tread(from, to, ObjectOf(b.body), wc.layerMask, lightest);
        if (cb.hasHit() && wc.cast == WheelCollider::Cast::Tyre) {
            // A ball as wide as the wheel is tall reaches past the tyre's sides, onto the top of
            // a car beside the truck: what it meets there is looked for again under the tread.
            btVector3 centre = from + (to - from) * cb.m_closestHitFraction;
            btVector3 right = b.pose.getBasis() * btVector3(1, 0, 0);
            float halfWidth = std::max(wc.width, 0.02f) * 0.5f;
            if (std::fabs((cb.m_hitPointWorld - centre).dot(right)) > halfWidth) {
                sweep(std::min(halfWidth, radius), tread);
                used = &tread;
            }
        }
        if (used->hasHit()) {
            contact.hit = true;
            contact.centerDistance = used->m_closestHitFraction * (travel + radius) - radius;
            contact.normal = used->m_hitNormalWorld.normalized();
            contact.collider = PhysicsWorld::ColliderOf(used->m_hitCollisionObject, used->child);
            contact.ground = GroundBodyOf(used->m_hitCollisionObject);
        }
    }
    return contact;
}

// One wheel: its cast, its spin from the motor, its spring and damper, and the friction row the
// passes solve. A wheel in the air only spins (and brakes) and gets no row.
void WheelSolver::AddRow(Body& b, WheelCollider& wc, float dt) {
    float travel = std::max(wc.suspensionDistance, 0.0f);
    float radius = std::max(wc.radius, 0.01f);
    float inertia = std::max(0.5f * wc.mass * radius * radius, 1e-3f);
    btVector3 top = WheelTop(b, wc);
    btVector3 down = -b.up;
    Contact contact = CastWheel(b, wc, top, travel, radius);
    const btVector3& normal = contact.normal;
    Collider* collider = contact.collider;
    wc.grounded_ = contact.hit && collider;

    // Spin from the motor and the wheel's own damping; brakes and the road come in the solve.
    float spinBefore = wc.omega_;
    wc.omega_ += (wc.motorTorque - wc.wheelDampingRate * wc.omega_) * dt / inertia;

    if (!wc.grounded_) {
        float brake = std::max(wc.brakeTorque, 0.0f) * dt / inertia;
        wc.omega_ = std::fabs(wc.omega_) <= brake ? 0.0f : wc.omega_ - std::copysign(brake, wc.omega_);
        wc.compression_ = 0;
        wc.lastCompression_ = -1;
        wc.static_ = false;
        wc.hit_ = {};
        return;
    }

    float x = travel - contact.centerDistance;  // compression in metres, past travel at the stop
    float xdot = wc.lastCompression_ < 0 ? 0.0f : (x - wc.lastCompression_) / dt;
    wc.lastCompression_ = x;
    wc.compression_ = travel > 0 ? std::clamp(x / travel, 0.0f, 1.0f) : 1.0f;
    float spring = wc.sprungMass_ * b.g + wc.suspensionSpring.spring * (std::min(x, travel) - wc.suspensionSpring.targetPosition * travel) +
                   wc.suspensionSpring.damper * xdot;
    float load = std::max(spring, 0.0f);

    btVector3 wheelCenter = top + down * contact.centerDistance;
    btVector3 p = wheelCenter - normal * radius;
    btVector3 r = p - b.com;
    Quaternion steer = b.rotation * Quaternion::Euler(0, wc.steerAngle, 0);
    btVector3 heading = ToBt(steer * Vector3::forward);
    btVector3 f = heading - normal * heading.dot(normal);
    if (f.length2() < 1e-8f) f = ToBt(b.rotation * Vector3::forward);
    f.normalize();
    btVector3 s = normal.cross(f).normalized();

    // The suspension acts first, along the body's up.
    if (b.dynamic) {
        float j = load * dt;
        b.v += b.up * (j * b.invMass);
        b.w += b.invI * (r.cross(b.up) * j);
    }

    Row row{};
    row.wheel = &wc;
    row.r = r;
    row.n = normal;
    row.f = f;
    row.s = s;
    row.up = b.up;
    row.kf = b.dynamic ? EffectiveInverse(b.invMass, b.invI, r, f) : 0.0f;
    row.ks = b.dynamic ? EffectiveInverse(b.invMass, b.invI, r, s) : 0.0f;
    row.kn = b.dynamic ? EffectiveInverse(b.invMass, b.invI, r, normal) : 0.0f;
    row.inertia = inertia;
    row.hardStop = x > travel;
    row.stopBias = row.hardStop ? (x - travel) * kHoldCorrection / dt : 0.0f;
    row.ground = contact.ground;
    row.groundVelocity = row.ground && !row.ground->isKinematic() ? ToBt(row.ground->GetPointVelocity(FromBt(p))) : btVector3(0, 0, 0);
    row.load = load;
    row.brakeLimit = std::max(wc.brakeTorque, 0.0f) * dt / inertia;

    btVector3 vc = b.v + b.w.cross(r) - row.groundVelocity;
    float vlong = vc.dot(f), vlat = vc.dot(s);
    // Slip of the state the step starts from, against the faster of road and tyre: -1..1.
    float slipSpeed = std::max({std::fabs(vlong), std::fabs(spinBefore * radius), kMinSlipSpeed});
    float slipRatio = (spinBefore * radius - vlong) / slipSpeed;
    float slipAngle = std::atan2(vlat, slipSpeed);
    float grip = collider->friction();
    float muF = wc.forwardFriction.Evaluate(slipRatio) * grip;
    float muS = wc.sidewaysFriction.Evaluate(slipAngle) * grip;

    // A slow contact is held where it is: sideways always, along the wheel when braked.
    float contactSpeed = (vc - row.n * vc.dot(row.n)).length();
    bool braked = wc.brakeTorque > 0.0f;
    bool slow = contactSpeed < kStaticSpeed && std::fabs(wc.omega_ * radius) < kStaticSpeed;
    if (slow) {
        if (!wc.static_) wc.anchor_ = FromBt(p);
        wc.static_ = true;
    } else {
        wc.static_ = false;
    }
    row.holdS = wc.static_;
    row.holdF = wc.static_ && braked;
    if (wc.static_) {
        btVector3 anchor = ToBt(wc.anchor_);
        if (!row.holdF) anchor += f * (p - anchor).dot(f);  // free to roll
        wc.anchor_ = FromBt(anchor);
        row.drift = p - anchor;
        muS = wc.sidewaysFriction.extremumValue * wc.sidewaysFriction.stiffness * grip;
        if (row.holdF) {
            muF = wc.forwardFriction.extremumValue * wc.forwardFriction.stiffness * grip;
            wc.omega_ = 0.0f;
        }
    }
    row.limitF = muF * load * dt;
    row.limitS = muS * load * dt;
    auto peak = [](const WheelFrictionCurve& c) { return std::max(c.extremumValue, c.asymptoteValue) * c.stiffness; };
    row.peakF = peak(wc.forwardFriction) * grip * load * dt;
    row.peakS = peak(wc.sidewaysFriction) * grip * load * dt;
    row.muF = muF;
    row.muS = muS;
    row.muPeakF = peak(wc.forwardFriction) * grip;
    row.muPeakS = peak(wc.sidewaysFriction) * grip;

    wc.hit_.point = FromBt(p);
    wc.hit_.normal = FromBt(normal);
    wc.hit_.forwardDir = FromBt(f);
    wc.hit_.sidewaysDir = FromBt(s);
    wc.hit_.force = load;
    wc.hit_.forwardSlip = std::clamp(slipRatio, -10.0f, 10.0f);
    wc.hit_.sidewaysSlip = slipAngle;
    wc.hit_.collider = collider;
    rows_.push_back(row);
}

// Along a rolling wheel the tyre and the brake are solved together. Taken by turns, a light
// wheel between a heavy body and a strong brake passes only a sliver of the grip per pass, so a
// locked wheel lost grip at low speed, the more so the longer the step.
void WheelSolver::SolveTyreAndBrake(Body& b, Row& row, float vf, float radius) {
    WheelCollider& wc = *row.wheel;
    float kw = radius * radius / row.inertia;
    // The tyre impulse that lets the contact roll, given what the brake takes out of the spin.
    auto tyreFor = [&](float brake) {
        float u = vf - (wc.omega_ - brake) * radius;
        return std::clamp(row.jf - u / (row.kf + kw), -row.limitF, row.limitF) - row.jf;
    };
    float d, e;  // this pass's tyre impulse (N s) and brake spin (rad/s)
    if (row.kf > 0.0f) {
        // The brake holds the wheel, so the body alone meets the road; unless the brake slips.
        d = std::clamp(row.jf - vf / row.kf, -row.limitF, row.limitF) - row.jf;
        e = wc.omega_ - d * radius / row.inertia;
        if (std::fabs(row.jb + e) > row.brakeLimit) {
            e = std::clamp(row.jb + e, -row.brakeLimit, row.brakeLimit) - row.jb;
            d = tyreFor(e);
        }
    } else {
        d = tyreFor(0.0f);
        e = std::clamp(row.jb + wc.omega_ - d * radius / row.inertia, -row.brakeLimit, row.brakeLimit) - row.jb;
    }
    row.jf += d;
    row.jb += e;
    if (b.dynamic) b.ApplyImpulse(row, row.f, d);
    wc.omega_ -= d * radius / row.inertia + e;
}

// One pass over one row: the bump stop, along the wheel, across it, then the friction ellipse.
void WheelSolver::SolveRow(Body& b, Row& row, float dt) {
    WheelCollider& wc = *row.wheel;
    float radius = std::max(wc.radius, 0.01f);
    // Hard stop at full compression: no approach past it.
    if (row.hardStop && b.dynamic) {
        float vn = (b.v + b.w.cross(row.r) - row.groundVelocity).dot(row.n);
        float dj = (row.stopBias - vn) / row.kn;
        float old = row.jn;
        row.jn = std::max(0.0f, old + dj);
        b.ApplyImpulse(row, row.n, row.jn - old);
        // What the bump stop carries presses the tyre on the road too.
        float press = row.load * dt + row.jn;
        row.limitF = row.muF * press;
        row.limitS = row.muS * press;
        row.peakF = row.muPeakF * press;
        row.peakS = row.muPeakS * press;
    }
    btVector3 vc = b.v + b.w.cross(row.r) - row.groundVelocity;
    // Along the wheel: the tyre's surface and the road meet.
    if (row.holdF) {
        float u = vc.dot(row.f), k = row.kf;
        float target = -row.drift.dot(row.f) * kHoldCorrection / dt;
        if (k > 0.0f) {
            float old = row.jf;
            row.jf = std::clamp(old + (target - u) / k, -row.limitF, row.limitF);
            if (b.dynamic) b.ApplyImpulse(row, row.f, row.jf - old);
        }
    } else {
        SolveTyreAndBrake(b, row, vc.dot(row.f), radius);
    }
    // Across the wheel.
    if (b.dynamic) {
        vc = b.v + b.w.cross(row.r) - row.groundVelocity;
        float target = row.holdS ? -row.drift.dot(row.s) * kHoldCorrection / dt : 0.0f;
        float dj = (target - vc.dot(row.s)) / row.ks;
        float old = row.js;
        row.js = std::clamp(old + dj, -row.limitS, row.limitS);
        b.ApplyImpulse(row, row.s, row.js - old);
    }
    // Both directions share one grip: the friction ellipse.
    if (row.peakF > 0.0f && row.peakS > 0.0f) {
        float e = (row.jf / row.peakF) * (row.jf / row.peakF) + (row.js / row.peakS) * (row.js / row.peakS);
        if (e > 1.0f) {
            float scale = 1.0f / std::sqrt(e);
            float nf = row.jf * scale, ns = row.js * scale;
            if (b.dynamic) {
                b.ApplyImpulse(row, row.f, nf - row.jf);
                b.ApplyImpulse(row, row.s, ns - row.js);
            }
            if (!row.holdF) wc.omega_ -= (nf - row.jf) * radius / row.inertia;
            row.jf = nf;
            row.js = ns;
        }
    }
}

// The solved impulses as forces on the body (and on the ground's body when it moves).
void WheelSolver::ApplyForces(Body& b, float dt) {
    for (auto& row : rows_) {
        WheelCollider& wc = *row.wheel;
        // A held contact that needed more than the brake or the grip gives lets go.
        if (row.holdF && (std::fabs(row.jf) >= row.limitF * 0.999f ||
                          std::fabs(row.jf) * wc.radius / dt > wc.brakeTorque))
            wc.static_ = false;
        if (row.holdS && std::fabs(row.js) >= row.limitS * 0.999f) wc.static_ = false;
        btVector3 force = (row.up * (row.load * dt) + row.n * row.jn + row.f * row.jf + row.s * row.js) / dt;
        if (b.dynamic) b.rb.applyForce(force, row.r);
        if (row.ground && !row.ground->isKinematic())
            row.ground->AddForceAtPosition(FromBt(-force), FromBt(row.r + b.com));
    }
    if (b.dynamic && !rows_.empty()) b.rb.activate(true);
}

}  // namespace kv
