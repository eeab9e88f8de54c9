/*
 * Keeps a Bullet world in step with the scene and tells components what touches what. A fixed step
 * pushes moved transforms into Bullet, runs the pre-step hooks and the simulation, writes the
 * bodies' poses back and then delivers the contact messages. Transform versions tell who moved an
 * object: one that differs from the stored syncedVersion means that something other than this
 * class did. A collider is either a static object of its own or a child in a body's compound,
 * which ResolveAttachments decides. Interpolated poses are for show and are undone before the next
 * simulation work.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int kChildUnknown = -1;

// The user index says what the user pointer points to, so it is checked before the cast; any other
// object gives null.
PhysicsBody* BodyOf(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(PhysicsKind::Body) ? static_cast<PhysicsBody*>(o->getUserPointer())
                                                                     : nullptr;
}
PhysicsShape* ShapeOf(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(PhysicsKind::Shape) ? static_cast<PhysicsShape*>(o->getUserPointer())
                                                                      : nullptr;
}

// Pairs the layer matrix allows, never two parts of one body, never two static objects.
struct LayerFilter final : btOverlapFilterCallback {
    explicit LayerFilter(PhysicsWorld* w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b || a == b) return false;
        bool movingA = BodyOf(a) != nullptr, movingB = BodyOf(b) != nullptr;
        // At least one side must be a body, so two colliders standing alone don't pair, even when
        // one is a trigger.
        if (!movingA && !movingB) return false;
        if (!PhysicsWorld::IsSolid(a) || !PhysicsWorld::IsSolid(b)) return false;
        // A kinematic body pairs with a static or kinematic object only when one of them is a
        // trigger. It can therefore set triggers off without making contacts with the scenery.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && !PhysicsWorld::IsTrigger(a) &&
            !PhysicsWorld::IsTrigger(b))
            return false;
        // Turning detectCollisions off takes the body out of its trigger pairs as well.
        if (auto* ba = BodyOf(a); ba && !ba->owner->detectCollisions()) return false;
        if (auto* bb = BodyOf(b); bb && !bb->owner->detectCollisions()) return false;
        return world->LayersCollide(PhysicsWorld::LayerOf(a), PhysicsWorld::LayerOf(b));
    }
    PhysicsWorld* world;
};

// What a swept body can stop at: what the pair filter would let it touch, coming towards it.
struct SweepAhead final : btCollisionWorld::ClosestConvexResultCallback {
    SweepAhead(btRigidBody* me, const btVector3& from, const btVector3& to, btOverlapFilterCallback* filter, float allowed)
        : ClosestConvexResultCallback(from, to), me(me), filter(filter), allowed(allowed) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
        // The same filter as the broad phase uses, so a sweep can't stop at something the body
        // would then pass through.
        return !filter || filter->needBroadphaseCollision(me->getBroadphaseHandle(), proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Returning without calling the base leaves the closest hit as it was, so the sweep goes
        // past this object.
        if (r.m_hitCollisionObject == me || !r.m_hitCollisionObject->hasContactResponse()) return 1.0f;
        btVector3 normal = normalInWorld ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The dot product tells approach from sliding: a move of (0, -3, 0) against the normal (0,
        // 1, 0) gives -3 and counts, while a move along a floor gives 0 and is passed over.
        // Otherwise a body resting on the ground would be held in place by it.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -allowed) return 1.0f;  // moving away or along
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    btRigidBody* me;
    btOverlapFilterCallback* filter;
    float allowed;
};

// Bullet sweeps only convex bodies on their way, and ours are all compounds: a body with a
// motion threshold is swept here as its sphere and stops where it meets something, keeping its
// velocity for the contact of the next step. Without it a truck falling from high up passed
// through the road in one step.
class SweptWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // Takes over Bullet's step that moves the bodies. Those without a threshold, and convex,
    // sleeping or static ones, are collected and left to Bullet's own routine; the rest are moved
    // here, one by one.
    void integrateTransforms(btScalar dt) override {
        plain_.clear();
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            float threshold = body->getCcdMotionThreshold();
            if (threshold <= 0.0f || body->getCollisionShape()->isConvex() || !body->isActive() ||
                body->isStaticOrKinematicObject()) {
                plain_.push_back(body);
                continue;
            }
            body->setHitFraction(1.0f);
            body->predictIntegratedTransform(dt, predicted);
            btVector3 from = body->getWorldTransform().getOrigin(), to = predicted.getOrigin();
            // Only a move longer than the threshold is swept: at threshold 0.3, a body moving 0.5
            // in this step is and one moving 0.2 is not. Both sides are squared to save a root.
            if ((to - from).length2() > threshold * threshold) {
                btSphereShape sphere(body->getCcdSweptSphereRadius());
                SweepAhead cb(body, from, to, getPairCache()->getOverlapFilterCallback(), getDispatchInfo().m_allowedCcdPenetration);
                convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                cb, getDispatchInfo().m_allowedCcdPenetration);
                if (cb.hasHit() && cb.m_closestHitFraction < 1.0f) {
                    body->setHitFraction(cb.m_closestHitFraction);
                    // The pose is predicted again for the part of the step before the hit: a hit
                    // at 0.25 of a 0.02 s step moves and turns the body for 0.005 s.
                    body->predictIntegratedTransform(dt * cb.m_closestHitFraction, predicted);
                }
            }
            body->proceedToTransform(predicted);
        }
        if (!plain_.empty()) integrateTransformsInternal(plain_.data(), static_cast<int>(plain_.size()), dt);
    }

private:
    std::vector<btRigidBody*> plain_;
};

}  // namespace

PhysicsWorld::PhysicsWorld() {
    // All bits set: at first each layer collides with each other layer and with itself.
    collide_.fill(~0u);
    world_ = std::make_unique<SweptWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    world_->setGravity(ToBt(gravity));
    filter_ = std::make_unique<LayerFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // The last argument asks for the call before each tick rather than after it; `this` comes back
    // in PreTick as the world's user info.
    world_->setInternalTickCallback(&PhysicsWorld::PreTick, this, true);
    Engine::Current().AddSystem(this);
}

// Bullet lets go of the bodies and objects first, while their owners still hold them. Clearing the
// flags afterwards makes a later Unregister return at once instead of reaching into a world that
// is gone.
PhysicsWorld::~PhysicsWorld() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
    for (auto* b : bodies_)
        if (b->rb->isInWorld()) world_->removeRigidBody(b->rb.get());
    for (auto* s : shapes_)
        if (s->inWorld) world_->removeCollisionObject(s->object.get());
    for (auto* b : bodies_) b->registered = false;
    for (auto* s : shapes_) {
        s->registered = false;
        s->inWorld = false;
        s->body = nullptr;
    }
}

void PhysicsWorld::Register(PhysicsBody* body) {
    if (body->registered) return;
    body->registered = true;
    body->shapeDirty = true;
    // A value that stands for not yet synced, so the next Sync takes the transform's pose.
    body->syncedVersion = ~0ull;
    // Bodies and shapes draw from one counter, and the contact lists sort and compare by these
    // numbers. Registering again gives a new number, so a touch that goes on after that counts as
    // a new one.
    body->serial = nextSerial_++;
    bodies_.push_back(body);
    world_->addRigidBody(body->rb.get());
    topologyDirty_ = true;
}

// The body's shapes are cut loose, and the next resolve finds them another body further up or
// makes them objects of their own. The compound is emptied because its children belong to the
// colliders.
void PhysicsWorld::Unregister(PhysicsBody* body) {
    if (!body->registered) return;
    body->registered = false;
    if (body->rb->isInWorld()) world_->removeRigidBody(body->rb.get());
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
    for (auto* s : shapes_)
        if (s->body == body) s->body = nullptr;
    while (body->compound.getNumChildShapes() > 0) body->compound.removeChildShapeByIndex(0);
    body->colliders.clear();
    topologyDirty_ = true;
}

void PhysicsWorld::Register(PhysicsShape* shape) {
    if (shape->registered) return;
    shape->registered = true;
    shape->serial = nextSerial_++;
    shape->syncedVersion = ~0ull;
    shapes_.push_back(shape);
    topologyDirty_ = true;
}

void PhysicsWorld::Unregister(PhysicsShape* shape) {
    if (!shape->registered) return;
    shape->registered = false;
    if (shape->inWorld) world_->removeCollisionObject(shape->object.get());
    shape->inWorld = false;
    // The body's compound still refers to this shape, so it has to be rebuilt before the next
    // step.
    if (shape->body) shape->body->shapeDirty = true;
    shape->body = nullptr;
    shapes_.erase(std::remove(shapes_.begin(), shapes_.end(), shape), shapes_.end());
    topologyDirty_ = true;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    // A layer is a row and a bit of a 32-bit mask, so a number outside the range would reach past
    // both.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("[Physics] layer collision {} / {}: a layer is 0..31", a, b);
        return;
    }
    // Both rows are written, so the answer is the same whichever object comes first: for layers 3
    // and 5, bit 5 of row 3 and bit 3 of row 5 change together.
    auto set = [&](int x, int y) { collide ? collide_[x] |= (1u << y) : collide_[x] &= ~(1u << y); };
    set(a, b);
    set(b, a);
    for (auto* s : shapes_)
        if (s->inWorld) world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            s->object->getBroadphaseHandle(), &dispatcher_);
    for (auto* bd : bodies_)
        if (bd->rb->isInWorld()) world_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            bd->rb->getBroadphaseHandle(), &dispatcher_);
}

// Hooks run in the order they were added; the id returned is what RemovePreStep takes.
int PhysicsWorld::AddPreStep(StepHook hook) {
    preSteps_.emplace_back(nextHookId_, std::move(hook));
    return nextHookId_++;
}

// Only empties the hook, because a hook may call this while PreTick is going through the list.
// FixedStep erases the empty entries after the step.
void PhysicsWorld::RemovePreStep(int id) {
    for (auto& [hid, hook] : preSteps_)
        if (hid == id) hook = nullptr;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    if (auto* s = ShapeOf(object)) return s->owner;
    if (auto* b = BodyOf(object)) {
        if (b->colliders.empty()) return nullptr;
        // An index that names no child, such as -1, falls back to the body's first collider, so a
        // hit on a body with colliders still finds one.
        if (childIndex < 0 || childIndex >= static_cast<int>(b->colliders.size())) return b->colliders.front();
        return b->colliders[static_cast<std::size_t>(childIndex)];
    }
    return nullptr;
}

// A body has a single layer, that of its own object; the layers of the child objects that carry
// its colliders play no part.
int PhysicsWorld::LayerOf(const btCollisionObject* object) {
    if (auto* s = ShapeOf(object)) return s->owner->gameObject()->layer();
    if (auto* b = BodyOf(object)) return b->owner->gameObject()->layer();
    return 0;
}

// Triggers don't join a body's compound, so an object that stands for a body is no trigger.
bool PhysicsWorld::IsTrigger(const btCollisionObject* object) {
    auto* s = ShapeOf(object);
    return s && s->owner->isTrigger();
}

bool PhysicsWorld::IsSolid(const btCollisionObject* object) {
    auto* s = ShapeOf(object);
    return !s || s->owner->solid();
}

// ---------------------------------------------------------------------------------------------
// Keeping Bullet in step with the scene

void PhysicsWorld::ResolveAttachments() {
    // For each shape, its body is settled first, then a dirty shape is rebuilt, then its own
    // object is added or removed. The bodies come last, so each is rebuilt once however many of
    // its shapes changed.
    for (auto* s : shapes_) {
        // A trigger stays an object of its own even below a rigid body, and follows its transform
        // through Sync.
        Rigidbody* rb = s->owner->isTrigger() ? nullptr : s->owner->attachedRigidbody();
        PhysicsBody* target = rb && rb->body()->registered ? rb->body() : nullptr;
        if (target != s->body) {
            // The body that loses the shape and the one that gains it both need a new compound.
            if (s->body) s->body->shapeDirty = true;
            if (target) target->shapeDirty = true;
            s->body = target;
        }
        if (s->dirty) {
            // The object leaves the world first, since Build destroys the shape that the world is
            // using for it.
            if (s->inWorld) world_->removeCollisionObject(s->object.get());
            s->inWorld = false;
            s->Build();
            if (s->body) s->body->shapeDirty = true;
            s->syncedVersion = ~0ull;
        }
        // Only a shape that has no body and could be built stands in the world by itself; as a
        // child of a body it would otherwise be there twice.
        bool wantObject = s->body == nullptr && s->shape != nullptr;
        if (wantObject && !s->inWorld) {
            s->object->setCollisionShape(s->shape.get());
            world_->addCollisionObject(s->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            s->inWorld = true;
            s->syncedVersion = ~0ull;
        } else if (!wantObject && s->inWorld) {
            world_->removeCollisionObject(s->object.get());
            s->inWorld = false;
        }
    }
    for (auto* b : bodies_)
        if (b->shapeDirty) RebuildBody(*b);
    topologyDirty_ = false;
}

// Collects the body's shapes with their poses relative to it, finds the centre of mass and fills
// the compound around that centre. The body's colliders list is filled in the same order.
void PhysicsWorld::RebuildBody(PhysicsBody& body) {
    body.shapeDirty = false;
    while (body.compound.getNumChildShapes() > 0) body.compound.removeChildShapeByIndex(0);
    body.colliders.clear();
    Transform* t = body.owner->transform();
    Vector3 pos = t->position();
    Quaternion inv = Quaternion::Inverse(t->rotation());

    std::vector<std::pair<Collider*, btTransform>> parts;
    for (auto* s : shapes_) {
        if (s->body != &body || !s->shape) continue;
        Transform* ct = s->owner->transform();
        // The collider's pose as seen from the body. Scale is left out because Build has already
        // put it into the shape.
        btTransform local(ToBt(inv * ct->rotation()), ToBt(inv * (ct->position() - pos)));
        parts.emplace_back(s->owner, local);
    }
    if (!body.customCom) {
        // The centre of the colliders' bounds, weighted by their volumes.
        Vector3 sum = Vector3::zero;
        float weight = 0.0f;
        for (auto& [c, local] : parts) {
            btVector3 mn, mx;
            c->shape()->shape->getAabb(local, mn, mx);
            btVector3 size = mx - mn;
            // Boxes of volume 3 at y = 0 and volume 1 at y = 2 give a centre at y = 2 / 4 = 0.5.
            // The small floor keeps a flat collider from weighing nothing, which would lead to a
            // division by zero if it were the only one.
            float v = std::max(size.x() * size.y() * size.z(), 1e-6f);
            sum += FromBt((mn + mx) * 0.5f) * v;
            weight += v;
        }
        body.com = weight > 0.0f ? sum / weight : Vector3::zero;
    }
    // Bullet takes a body's origin as its centre of mass, so the shapes are moved back by it.
    btTransform shift(btQuaternion::getIdentity(), ToBt(-body.com));
    for (auto& [c, local] : parts) {
        body.compound.addChildShape(shift * local, c->shape()->shape.get());
        // The position in this list must equal the child's index in the compound, because
        // ColliderOf looks colliders up by that index.
        body.colliders.push_back(c);
    }
    body.compound.recalculateLocalAabb();
    // Half the body's thinnest half-extent: a sphere about the centre of mass that stays
    // inside the shapes, so a sweep stops the body before its shapes pass anything.
    btVector3 mn, mx;
    body.compound.getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    // Half extents of 1, 0.5 and 2 give 0.25. A body without colliders gets 0, which turns its
    // sweep off in FixedStep.
    body.sweepRadius = body.colliders.empty() ? 0.0f : 0.5f * std::min({half.x(), half.y(), half.z()});
    body.ApplyMassProperties();
    // Bullet's pose is that of the centre of mass, which may have moved, so Sync has to set it
    // again even if the transform stands still.
    body.syncedVersion = ~0ull;
    // Taking the body out and adding it again gives it a new broad-phase entry for the new shape
    // and drops the pairs made with the old one.
    if (body.rb->isInWorld()) {
        world_->removeRigidBody(body.rb.get());
        world_->addRigidBody(body.rb.get());
    }
}

void PhysicsWorld::PlaceShapeObject(PhysicsShape& s) {
    Transform* t = s.owner->transform();
    btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    // Updates the box at once, so that queries before the next step find the object in its new
    // place.
    world_->updateSingleAabb(s.object.get());
    s.syncedVersion = t->version();
}

// Queries pay for one sync a frame unless colliders or bodies changed. A transform moved after
// that sync is therefore seen by queries only once the next one has run.
void PhysicsWorld::SyncForQuery() {
    if (topologyDirty_ || syncedFrame_ != Time::frameCount()) Sync();
}

void PhysicsWorld::Sync() {
    // A hook inside the step may run a query that leads here; the world must not be changed under
    // Bullet in the middle of a step.
    if (stepping_) return;
    syncedFrame_ = Time::frameCount();
    if (topologyDirty_) ResolveAttachments();
    else
        for (auto* s : shapes_)
            if (s->dirty) {
                topologyDirty_ = true;
                ResolveAttachments();
                // One call handles all the dirty shapes, so the search can end at the first.
                break;
            }
    for (auto* s : shapes_)
        if (s->inWorld && s->syncedVersion != s->owner->transform()->version()) PlaceShapeObject(*s);
    for (auto* b : bodies_) {
        Transform* t = b->owner->transform();
        // An unchanged version means the transform still shows the interpolated pose this class
        // wrote. If something else has moved it since, that pose wins and is handled as a teleport
        // below.
        if (b->showingInterpolated && b->syncedVersion == t->version()) {
            // Back to the simulated pose before the step.
            t->SetPositionAndRotation(b->curPosition, b->curRotation);
            b->syncedVersion = t->version();
        }
        b->showingInterpolated = false;
        if (b->syncedVersion != t->version()) {
            btTransform pose = b->CenterTransform(t->position(), t->rotation());
            // A kinematic body keeps its interpolation transform, as Bullet works out its velocity
            // from the difference between the two. For a dynamic body both are set, so that a
            // teleport doesn't look like motion, and it is woken, since a sleeping one would hang
            // where it was put.
            if (b->owner->isKinematic()) {
                b->rb->setWorldTransform(pose);
            } else {
                b->rb->setWorldTransform(pose);
                b->rb->setInterpolationWorldTransform(pose);
                b->rb->activate(true);
            }
            world_->updateSingleAabb(b->rb.get());
            // Both ends of the interpolation start at the new pose, so the body doesn't glide
            // there from its old place.
            b->prevPosition = b->curPosition = t->position();
            b->prevRotation = b->curRotation = t->rotation();
            b->syncedVersion = t->version();
        }
        // A requested target is used for one sync and comes after the transform's pose, so it wins
        // over it.
        if (b->kinematicTarget && b->owner->isKinematic()) {
            b->rb->setWorldTransform(b->CenterTransform(b->targetPosition, b->targetRotation));
            b->kinematicTarget = false;
        }
    }
}

void PhysicsWorld::PreTick(btDynamicsWorld* world, btScalar dt) {
    auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
    // Caught here, not in Bullet's frames: a hook that fails leaves the step itself whole.
    for (std::size_t i = 0; i < self->preSteps_.size(); ++i)
        if (self->preSteps_[i].second)
            CallComponent(nullptr, "a physics step hook", [&] { self->preSteps_[i].second(dt); });
}

// The order matters: the scene goes into Bullet before the step, the poses come back after it, and
// messages go out only when both are done, so handlers see the finished step and may query the
// world.
void PhysicsWorld::FixedStep(float dt) {
    Sync();
    world_->setGravity(ToBt(gravity));
    for (auto* b : bodies_) {
        b->ApplyDamping(dt);
        bool sweep = b->owner->collisionDetectionMode == CollisionDetectionMode::Continuous && b->sweepRadius > 0.0f;
        // A threshold of 0 sends the body down Bullet's plain path in SweptWorld, so both values
        // are written each step and a change of mode takes effect at the next one.
        b->rb->setCcdMotionThreshold(sweep ? b->sweepRadius : 0.0f);
        b->rb->setCcdSweptSphereRadius(sweep ? b->sweepRadius : 0.0f);
    }
    stepping_ = true;
    // With a time of dt, one substep at most and a substep length of dt, each call makes a single
    // simulation step.
    world_->stepSimulation(dt, 1, dt);
    stepping_ = false;
    std::erase_if(preSteps_, [](const auto& h) { return !h.second; });

    for (auto* b : bodies_) {
        // The transform leads a kinematic body, so there is nothing to bring back from Bullet.
        if (b->owner->isKinematic()) continue;
        Transform* t = b->owner->transform();
        b->prevPosition = b->curPosition;
        b->prevRotation = b->curRotation;
        b->curPosition = b->Position();
        b->curRotation = b->Rotation();
        t->SetPositionAndRotation(b->curPosition, b->curRotation);
        // Stored after our own write, so the next Sync doesn't take it for someone else's move.
        b->syncedVersion = t->version();
    }
    DeliverContacts();
}

// Puts the simulated pose back before the frame's code reads or moves the transform. One that was
// moved in the meantime keeps its new pose, which the next Sync picks up.
void PhysicsWorld::BeginFrame() {
    for (auto* b : bodies_) {
        if (!b->showingInterpolated) continue;
        Transform* t = b->owner->transform();
        if (b->syncedVersion == t->version()) {
            t->SetPositionAndRotation(b->curPosition, b->curRotation);
            b->syncedVersion = t->version();
        }
        b->showingInterpolated = false;
    }
}

void PhysicsWorld::AfterUpdate() {
    // Interpolated bodies show the pose between the last two steps for the rest of the frame.
    float f = Engine::Current().fixedStepFraction();
    for (auto* b : bodies_) {
        if (b->owner->interpolation != RigidbodyInterpolation::Interpolate || b->owner->isKinematic()) continue;
        Transform* t = b->owner->transform();
        // Something moved the body since the last sync or step; blending would overwrite that move
        // before Bullet has seen it.
        if (b->syncedVersion != t->version()) continue;
        // With f = 0.25, a body that went from x = 0 to x = 2 in the last step is shown at 0.5.
        // The display thus runs up to one step behind the simulation.
        t->SetPositionAndRotation(Vector3::Lerp(b->prevPosition, b->curPosition, f),
                                  Quaternion::Slerp(b->prevRotation, b->curRotation, f));
        b->syncedVersion = t->version();
        b->showingInterpolated = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Trigger and collision messages

namespace {

// Fills `c` for the side `self` of a touching pair, reusing its contact list.
void FillCollision(Collision& c, Collider& other, Collider& self, const btPersistentManifold& m, bool selfIsA) {
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    // A collider that belongs to a body is reported under the body's object, not under the child
    // object that carries it.
    c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other.gameObject();
    c.transform = c.gameObject->transform();
    Vector3 vo = c.rigidbody ? c.rigidbody->velocity() : Vector3::zero;
    Rigidbody* sr = self.attachedRigidbody();
    Vector3 vs = sr ? sr->velocity() : Vector3::zero;
    // The other's velocity as seen from this side: falling at -5 onto a road that stands still
    // gives +5.
    c.relativeVelocity = vo - vs;
    c.contacts.clear();
    for (int i = 0; i < m.getNumContacts(); ++i) {
        const btManifoldPoint& p = m.getContactPoint(i);
        // Bullet's normal points from B to A.
        Vector3 n = FromBt(p.m_normalWorldOnB);
        // The sign is turned when this side is Bullet's B, so that on both sides the normal points
        // from the other collider towards the receiver.
        c.contacts.push_back({FromBt(selfIsA ? p.getPositionWorldOnA() : p.getPositionWorldOnB()), selfIsA ? n : -n,
                              p.getDistance()});
    }
}

}  // namespace

void PhysicsWorld::Send(GameObject* target, const std::function<void(Component&)>& message) {
    // The list is taken out while in use, so a message that leads to another finds it empty
    // and makes its own rather than overwriting this one.
    std::vector<Ref<Component>> receivers = std::move(receivers_);
    receivers.clear();
    // The receivers are fixed before the first call, so components added by a handler don't get
    // this message. Each one is checked again just before its turn, because an earlier handler may
    // have destroyed or deactivated it.
    target->AppendComponents(receivers);
    for (auto& r : receivers)
        if (r && r->gameObject()->activeInHierarchy())
            CallComponent(r.get(), "a trigger or collision message", [&] { message(*r); });
    receivers.clear();
    // The larger of the two buffers is kept, since a nested Send may have left its own behind.
    if (receivers.capacity() > receivers_.capacity()) receivers_ = std::move(receivers);
}

// The objects a message for this collider goes to: its own and its rigid body's.
void PhysicsWorld::SendTo(Collider& self, const std::function<void(Component&)>& message) {
    // Both objects are looked up before the first message, as a handler may destroy the collider
    // or move it to another parent. They are tested again before use for the same reason.
    Ref<GameObject> own = self.gameObject();
    Rigidbody* rb = self.attachedRigidbody();
    Ref<GameObject> bodyObject = rb ? rb->gameObject() : nullptr;
    if (own) Send(own, message);
    if (bodyObject && bodyObject.get() != own.get()) Send(bodyObject, message);
}

// Trigger enter and exit reach a body's object through the per-body lists instead. Three child
// colliders of a truck entering one trigger are three pairs, and each child's object hears of its
// own, while the truck's object gets a single message.
void PhysicsWorld::SendToOwn(Collider& self, const std::function<void(Component&)>& message) {
    Rigidbody* rb = self.attachedRigidbody();
    if (rb && rb->gameObject() == self.gameObject()) return;  // the body's message reaches it
    Ref<GameObject> own = self.gameObject();
    if (own) Send(own, message);
}

// Called both ways round for a trigger pair, since either side may have a body; a side without one
// adds nothing.
void PhysicsWorld::AddBodyInTrigger(Collider& self, Collider& other) {
    Rigidbody* rb = self.attachedRigidbody();
    if (!rb || !rb->body() || !other.shape()) return;
    nextBodiesIn_.push_back({{rb->body()->serial, other.shape()->serial}, rb, &other});
}

// The bodies in each trigger after this step, from this step's pairs; compared with the last
// step's as the pairs are. A body or trigger destroyed meanwhile leaves unannounced.
void PhysicsWorld::MatchBodiesInTriggers() {
    nextBodiesIn_.clear();
    bodiesEntered_.clear();
    bodiesExited_.clear();
    for (const Pair& p : pairs_) {
        if (!p.trigger || !p.a || !p.b) continue;
        AddBodyInTrigger(*p.a, *p.b);
        AddBodyInTrigger(*p.b, *p.a);
    }
    auto byKey = [](const BodyInTrigger& x, const BodyInTrigger& y) { return x.key < y.key; };
    // set_difference needs both lists sorted by the same key; last step's list is still sorted
    // from its own turn here.
    std::sort(nextBodiesIn_.begin(), nextBodiesIn_.end(), byKey);
    // Several colliders of one body in the same trigger give equal keys, and one of them is
    // enough.
    nextBodiesIn_.erase(std::unique(nextBodiesIn_.begin(), nextBodiesIn_.end(),
                                    [](const BodyInTrigger& x, const BodyInTrigger& y) { return x.key == y.key; }),
                        nextBodiesIn_.end());
    // Entered is what is here now and was not before, exited the reverse: from triggers 1 and 2 to
    // 2 and 3, the body enters 3 and leaves 1.
    std::set_difference(nextBodiesIn_.begin(), nextBodiesIn_.end(), bodiesIn_.begin(), bodiesIn_.end(),
                        std::back_inserter(bodiesEntered_), byKey);
    std::set_difference(bodiesIn_.begin(), bodiesIn_.end(), nextBodiesIn_.begin(), nextBodiesIn_.end(),
                        std::back_inserter(bodiesExited_), byKey);
    bodiesIn_.swap(nextBodiesIn_);
}

// The collider pairs with a point at or inside contact after the step, sorted, each once.
void PhysicsWorld::FindTouching() {
    found_.clear();
    int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        int touching = 0;
        // Bullet also keeps points that are still slightly apart; a manifold with nothing but
        // those does not count as touching.
        for (int k = 0; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() <= 0.0f) ++touching;
        if (touching == 0) continue;
        const btManifoldPoint& p = m->getContactPoint(0);
        Collider* a = ColliderOf(m->getBody0(), p.m_index0);
        Collider* b = ColliderOf(m->getBody1(), p.m_index1);
        if (!a || !b) continue;
        bool trigger = a->isTrigger() || b->isTrigger();
        // Ordering the sides by serial gives a pair the same key whichever way round Bullet holds
        // it. The last field remembers whether `a` is still Bullet's A, which FillCollision needs
        // for points and normals.
        bool swap = a->shape()->serial > b->shape()->serial;
        if (swap) std::swap(a, b);
        found_.push_back({{a->shape()->serial, b->shape()->serial}, a, b, trigger, m, !swap});
    }
    std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
    // Two colliders can share several manifolds; one stays, and the message carries that one's
    // contacts.
    found_.erase(std::unique(found_.begin(), found_.end(), [](const Found& x, const Found& y) { return x.key == y.key; }),
                 found_.end());
}

// Walks last step's pairs and this step's side by side (both sorted): new ones entered, kept
// triggers stayed, vanished triggers exited. A pair with a destroyed side is dropped unannounced.
void PhysicsWorld::MatchPairs() {
    nextPairs_.clear();
    stayed_.clear();
    exited_.clear();
    enteredCount_ = 0;
    std::size_t i = 0, j = 0;
    while (i < found_.size() || j < pairs_.size()) {
        // Last step's key is smaller or this step's list is used up, so the old pair is no longer
        // touching. With old keys 2 and 5 and new keys 5 and 7, this branch takes 2, then 5 is
        // matched below and 7 is new.
        if (i == found_.size() || (j < pairs_.size() && pairs_[j].key < found_[i].key)) {
            Pair& old = pairs_[j++];
            // Only triggers are noted here, so two solid colliders part without a message.
            if (old.a && old.b && old.trigger) exited_.push_back(old);
            continue;
        }
        const Found& f = found_[i++];
        if (j < pairs_.size() && pairs_[j].key == f.key) {
            Pair& kept = pairs_[j++];
            // The serials match but one side has been destroyed since, so the pair is forgotten.
            if (!kept.a || !kept.b) continue;
            nextPairs_.push_back(kept);
            if (kept.trigger) stayed_.push_back(kept);
            continue;
        }
        nextPairs_.push_back({f.key, f.a, f.b, f.trigger});
        // Slots are reused from step to step and enteredCount_ marks how many are valid, so the
        // contact lists inside them keep their memory.
        if (enteredCount_ == entered_.size()) entered_.emplace_back();
        Entered& e = entered_[enteredCount_++];
        e.a = f.a;
        e.b = f.b;
        e.trigger = f.trigger;
        if (!f.trigger) {
            // The contacts are copied now, while the manifold is still as the step left it; a
            // handler that changes the world could make Bullet drop it.
            FillCollision(e.forA, *f.b, *f.a, *f.manifold, f.aIsBulletA);
            FillCollision(e.forB, *f.a, *f.b, *f.manifold, !f.aIsBulletA);
        }
    }
    pairs_.swap(nextPairs_);
}

// All the lists are complete before the first message goes out, so what a handler does can't
// change who else is told about this step. Since a handler can destroy either collider, both are
// tested again before each send, and the other one before each component's call.
void PhysicsWorld::DeliverContacts() {
    FindTouching();
    MatchPairs();
    MatchBodiesInTriggers();
    for (std::size_t k = 0; k < enteredCount_; ++k) {
        Entered& e = entered_[k];
        const Ref<Collider>& a = e.a;
        const Ref<Collider>& b = e.b;
        if (e.trigger) {
            if (a && b) SendToOwn(*a, [&](Component& c) { if (b) c.OnTriggerEnter(*b); });
            if (a && b) SendToOwn(*b, [&](Component& c) { if (a) c.OnTriggerEnter(*a); });
        } else {
            // Collision messages go to the collider's object and to its body's, for each pair of
            // colliders.
            if (a) SendTo(*a, [&](Component& c) { c.OnCollisionEnter(e.forA); });
            if (b) SendTo(*b, [&](Component& c) { c.OnCollisionEnter(e.forB); });
        }
    }
    for (auto& p : stayed_) {
        // Stay goes by collider pair too, so a body with two colliders in one trigger hears it
        // twice a step, unlike enter and exit.
        if (p.a && p.b) SendTo(*p.a, [&](Component& c) { if (p.b) c.OnTriggerStay(*p.b); });
        if (p.a && p.b) SendTo(*p.b, [&](Component& c) { if (p.a) c.OnTriggerStay(*p.a); });
    }
    for (auto& p : exited_) {
        if (p.a && p.b) SendToOwn(*p.a, [&](Component& c) { if (p.b) c.OnTriggerExit(*p.b); });
        if (p.a && p.b) SendToOwn(*p.b, [&](Component& c) { if (p.a) c.OnTriggerExit(*p.a); });
    }
    // The one message per body and trigger that SendToOwn leaves out for the body's object.
    for (auto& in : bodiesEntered_)
        if (in.body && in.other) Send(in.body->gameObject(), [&](Component& c) { if (in.other) c.OnTriggerEnter(*in.other); });
    for (auto& in : bodiesExited_)
        if (in.body && in.other) Send(in.body->gameObject(), [&](Component& c) { if (in.other) c.OnTriggerExit(*in.other); });
    // Let go of this step's objects; the lists keep their room for the next step.
    for (std::size_t k = 0; k < enteredCount_; ++k) entered_[k].a = entered_[k].b = nullptr;
    stayed_.clear();
    exited_.clear();
    bodiesEntered_.clear();
    bodiesExited_.clear();
}

}  // namespace kv
