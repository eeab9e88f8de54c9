/*
 * Answers ray, sphere sweep and sphere overlap queries against the physics world, and maps layer
 * names to numbers and masks. Each query syncs the world first, then lets Bullet run the test with
 * a callback that filters objects through Accepts. Bullet reports its own objects, so each hit is
 * traced back to a Collider, using a child index where a compound shape was hit. Gravity and the
 * layer collision settings are passed straight on to the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kv {

namespace {

// The position is the layer number, so "Player" is layer 8 and bit 8 of a mask. Moving an entry
// changes what existing masks mean. Empty entries are layers without a name.
constexpr std::array<std::string_view, 32> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Traffic", "", "Player", "Road", "Terrain",
    "GPS", "Minimap", "", "Lamp", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

// Queries never reach beyond this, whatever distance they are given.
constexpr float kMaxQueryDistance = 100000.0f;

// The one filter behind the queries: ignored body, layer, trigger setting, then the body's own
// state. The callbacks use it in place of Bullet's group and mask test.
bool Accepts(const btCollisionObject* o, int mask, QueryTriggerInteraction triggers, const Rigidbody* ignore = nullptr) {
    if (ignore && ignore->body() && o == ignore->body()->rb.get()) return false;
    // With a mask of bits 8 and 9, layer 9 shifts a 1 into the lowest place and passes; layer 4
    // finds a 0 there and is refused.
    if (!((mask >> PhysicsWorld::LayerOf(o)) & 1)) return false;
    if (triggers == QueryTriggerInteraction::Ignore && PhysicsWorld::IsTrigger(o)) return false;
    if (o->getUserIndex() == static_cast<int>(PhysicsKind::Body)) {
        auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
        // A body without colliders has nothing to report as the hit, and one with collision
        // detection off must not be found.
        if (!b->owner->detectCollisions() || b->colliders.empty()) return false;
    }
    return true;
}

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int m, QueryTriggerInteraction t, const Rigidbody* i)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes shape part -1 and puts the child index in the triangle
        // field. For a triangle mesh that field is a real triangle number, so it is not taken as a
        // child. Bullet calls this only for nearer hits, so the last child kept belongs to the
        // closest one.
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    int mask;
    QueryTriggerInteraction triggers;
    const Rigidbody* ignore;
    int child = -1;
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, int m, QueryTriggerInteraction t, const Rigidbody* i)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // The same reading of the child index as in RayCallback.
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    int mask;
    QueryTriggerInteraction triggers;
    const Rigidbody* ignore;
    int child = -1;
};

// Collects the colliders that touch a probe object, or only notes that there is one. Bullet may
// call it many times for one collider, for instance once per touched triangle, hence the search
// before adding.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(int m, QueryTriggerInteraction t, bool first) : mask(m), triggers(t), stopAtFirst(first) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // After the first hit the remaining objects are skipped before any detailed test.
        if (stopAtFirst && hit) return false;
        return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index0,
                             const btCollisionObjectWrapper* b, int, int index1) override {
        // A positive distance means the two are near but do not touch.
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may pass the probe on either side, so the other side is worked out for each
        // contact.
        bool probeIsA = a->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIsA ? b : a;
        // The wrapper of a compound child carries the child index.
        int child = other->m_index >= 0 ? other->m_index : (probeIsA ? index1 : index0);
        Collider* c = PhysicsWorld::ColliderOf(other->getCollisionObject(), child);
        if (!c) return 0;
        hit = true;
        // A yes-or-no test keeps no list: it allocates nothing.
        if (!stopAtFirst && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    int mask;
    QueryTriggerInteraction triggers;
    bool stopAtFirst;
    const btCollisionObject* probe = nullptr;
    bool hit = false;
    std::vector<Collider*> found;  // only when not stopping at the first
};

// Refuses directions shorter than about 0.000001, which cannot be normalized reliably. NaN fails
// the first comparison and infinity the second test.
bool ValidDirection(const Vector3& d) { return d.sqrMagnitude() > 1e-12f && std::isfinite(d.sqrMagnitude()); }

// Runs a contact test with a temporary sphere that is never added to the world. A zero or negative
// radius is raised to 0.0001, so it works as a point test.
void Overlap(const Vector3& position, float radius, OverlapCallback& cb) {
    auto& w = PhysicsWorld::Current();
    w.SyncForQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    cb.probe = &probe;
    w.world().contactTest(&probe, cb);
    // The probe lives on this stack frame, so its address must not stay in the callback.
    cb.probe = nullptr;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < kLayerNames.size(); ++i)
        if (kLayerNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return std::string(kLayerNames[static_cast<std::size_t>(layer)]);
}

// Unknown names add nothing: "Player" and "Road" give bits 8 and 9, 768, and a misspelled name
// leaves the mask as it was.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// The body's transform comes before the collider's, so a hit on a child part leads to the object
// that moves as a whole.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    Rigidbody* rb = rigidbody();
    return rb ? rb->transform() : collider->transform();
}

Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity; }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Current().gravity = g; }

// The world stores whether layers do collide, so the flag is turned round here and again when
// read.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Current().SetLayersCollide(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !PhysicsWorld::Current().LayersCollide(a, b);
}

// Finds the nearest accepted collider along the ray. Go by the return value: hit is filled in only
// after Bullet has found something.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
    // Written as a negation so that a NaN distance is refused as well.
    if (!ValidDirection(direction) || !(maxDistance > 0.0f)) return false;
    auto& w = PhysicsWorld::Current();
    w.SyncForQuery();
    // An infinite distance becomes the limit, which keeps the end point finite.
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * dist);
    RayCallback cb(from, to, layerMask, triggers, ignore);
    w.world().rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction runs from 0 to 1 along the ray: 0.25 of a 20 unit ray is 5.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = PhysicsWorld::ColliderOf(cb.m_collisionObject, cb.child);
    return hit.collider != nullptr;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

// Sweeps a sphere along the direction and reports the first accepted collider it meets. Unlike the
// overlap queries, it refuses a zero or negative radius.
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
    if (!ValidDirection(direction) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    auto& w = PhysicsWorld::Current();
    w.SyncForQuery();
    float dist = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    btVector3 from = ToBt(origin), to = ToBt(origin + direction.normalized() * dist);
    SweepCallback cb(from, to, layerMask, triggers, ignore);
    w.world().convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // This is how far the sphere's center travels, not the distance to the contact point. A sphere
    // of radius 1 moving straight at a wall 10 away reports about 9.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = PhysicsWorld::ColliderOf(cb.m_hitCollisionObject, cb.child);
    return hit.collider != nullptr;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    OverlapCallback cb(layerMask, triggers, false);
    Overlap(position, radius, cb);
    // found is a member of cb, so without the move the list would be copied.
    return std::move(cb.found);
}

// Cheaper than OverlapSphere when only yes or no matters, since it stops looking after the first
// touch.
bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    OverlapCallback cb(layerMask, triggers, true);
    Overlap(position, radius, cb);
    return cb.hit;
}

}  // namespace kv
