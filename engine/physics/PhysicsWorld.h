#pragma once
// The Bullet world behind platform/physics.h: one per engine, stepped once per engine physics
// step. Colliders under a Rigidbody become the children of its compound shape; the others are
// static (or, for triggers, contact-free) collision objects that follow their transforms.
#include "engine/core/Engine.h"
#include "platform/physics.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kv {

class PhysicsWorld;

enum class PhysicsKind { Body = 1, Shape = 2 };

struct PhysicsBody {
    explicit PhysicsBody(Rigidbody* owner);
    ~PhysicsBody();

    Rigidbody* owner;
    btCompoundShape compound{false};
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> colliders;  // compound children in order
    Vector3 com = Vector3::zero;       // body-local centre of mass
    float sweepRadius = 0.0f;          // m: the sphere a continuous body is swept as, inside its shapes
    bool customCom = false;
    bool registered = false;
    bool shapeDirty = true;
    bool kinematicTarget = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    uint64_t syncedVersion = ~0ull;
    uint64_t serial = 0;
    // Poses of the last two steps, for interpolated bodies.
    Vector3 prevPosition, curPosition;
    Quaternion prevRotation, curRotation;
    bool showingInterpolated = false;

    btTransform CenterTransform(const Vector3& position, const Quaternion& rotation) const;
    Vector3 Position() const;
    Quaternion Rotation() const;
    void ApplyMassProperties();
    void ApplyDamping(float dt);
};

struct PhysicsShape {
    explicit PhysicsShape(Collider* owner);
    ~PhysicsShape();

    Collider* owner;
    std::unique_ptr<btCollisionShape> inner;  // the shape inside an offset wrapper
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;  // concave meshes
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btCollisionObject> object;  // when not part of a body
    PhysicsBody* body = nullptr;                // the body whose compound holds it
    bool registered = false;
    bool dirty = true;
    bool inWorld = false;
    uint64_t syncedVersion = ~0ull;
    uint64_t serial = 0;

    /// Builds the Bullet shape for the collider's current settings and scale.
    void Build();
};

class PhysicsWorld final : public EngineService, public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(Engine& engine) { return engine.Service<PhysicsWorld>(); }
    static PhysicsWorld& Current() { return Of(Engine::Current()); }

    btDiscreteDynamicsWorld& world() { return *world_; }

    void Register(PhysicsBody* body);
    void Unregister(PhysicsBody* body);
    void Register(PhysicsShape* shape);
    void Unregister(PhysicsShape* shape);
    void TopologyChanged() { topologyDirty_ = true; }

    /// Brings Bullet up to date with the scene: attachments, shapes, moved transforms.
    void Sync();
    /// Sync for a scene query: the scene's colliders as of this frame's first query; moves made
    /// after it show from the next frame or physics step on.
    void SyncForQuery();

    /// Called from Bullet's pre-tick callback each step, in registration order.
    using StepHook = std::function<void(float dt)>;
    int AddPreStep(StepHook hook);
    void RemovePreStep(int id);

    bool LayersCollide(int a, int b) const { return (collide_[a] >> b) & 1u; }
    void SetLayersCollide(int a, int b, bool collide);

    /// The collider a Bullet object and child index stand for.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    static int LayerOf(const btCollisionObject* object);
    static bool IsTrigger(const btCollisionObject* object);
    /// False for a collider that queries see and nothing touches (Collider::solid).
    static bool IsSolid(const btCollisionObject* object);

    SystemSlot slot() const override { return SystemSlot::Physics; }
    void FixedStep(float dt) override;
    void BeginFrame() override;
    void AfterUpdate() override;

    Vector3 gravity = {0.0f, -9.81f, 0.0f};

private:
    void ResolveAttachments();
    void RebuildBody(PhysicsBody& body);
    void PlaceShapeObject(PhysicsShape& shape);
    void DeliverContacts();
    static void PreTick(btDynamicsWorld* world, btScalar dt);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<PhysicsBody*> bodies_;
    std::vector<PhysicsShape*> shapes_;
    bool topologyDirty_ = true;
    bool stepping_ = false;
    int syncedFrame_ = -1;
    uint64_t nextSerial_ = 1;
    std::array<uint32_t, 32> collide_{};
    std::vector<std::pair<int, StepHook>> preSteps_;
    int nextHookId_ = 1;

    // The pairs touching after the last step, sorted by their shapes' serials. The buffers
    // below are kept between steps so that a steady step allocates nothing.
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct Pair {
        PairKey key;
        Ref<Collider> a, b;
        bool trigger = false;
    };
    struct Found {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        const btPersistentManifold* manifold = nullptr;
        bool aIsBulletA = false;
    };
    struct Entered {
        Ref<Collider> a, b;
        bool trigger = false;
        Collision forA, forB;  // made before any message runs: a handler may free the manifold
    };
    std::vector<Pair> pairs_, nextPairs_, stayed_, exited_;
    // A body with several colliders in one trigger is in it once: the body's object hears the
    // first of its colliders enter and the last leave, the colliders' own objects hear each.
    using BodyKey = std::pair<uint64_t, uint64_t>;  // the body's serial, the other collider's
    struct BodyInTrigger {
        BodyKey key;
        Ref<Rigidbody> body;
        Ref<Collider> other;
    };
    std::vector<BodyInTrigger> bodiesIn_, nextBodiesIn_, bodiesEntered_, bodiesExited_;
    std::vector<Found> found_;
    std::vector<Entered> entered_;  // only the first enteredCount_ are this step's
    std::size_t enteredCount_ = 0;
    std::vector<Ref<Component>> receivers_;

    void FindTouching();
    void MatchPairs();
    void MatchBodiesInTriggers();
    void AddBodyInTrigger(Collider& self, Collider& other);
    void Send(GameObject* target, const std::function<void(Component&)>& message);
    void SendTo(Collider& self, const std::function<void(Component&)>& message);
    /// The collider's own object only, when its rigid body sits on another object.
    void SendToOwn(Collider& self, const std::function<void(Component&)>& message);
};

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace kv
