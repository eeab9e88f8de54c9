#pragma once
// Physics as the game sees it: rigid bodies, colliders and triggers, named layers with a
// collision matrix, and scene queries by layer mask. Stepped once per engine physics step
// (0.02 s); the backend is behind this header.
#include "platform/engine.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Rigidbody;
class Collider;
struct PhysicsBody;   // backend state of a rigid body
struct PhysicsShape;  // backend state of a collider

/// A triangle mesh built at run time for mesh colliders: three vertex indices per triangle.
struct PhysicsMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    /// A flat square grid in the xz plane centred on the origin, `cells` x `cells` squares of
    /// `cellSize` metres: ground for tests and fallbacks (huge single triangles make contact
    /// queries imprecise, so it is cut into cells).
    static std::shared_ptr<PhysicsMesh> FlatGrid(int cells, float cellSize);
};
using PhysicsMeshPtr = std::shared_ptr<const PhysicsMesh>;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate };
/// Continuous: a body that moves farther in one step than its own thickness is swept along the
/// way and stops at what it meets, instead of passing through a thin road or wall.
enum class CollisionDetectionMode { Discrete, Continuous };
enum class QueryTriggerInteraction { Ignore, Collide };

/// Bit flags; positions are frozen in world axes, rotations about the body's world axes.
enum RigidbodyConstraints : int {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

/// The 32 named layers. Names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
/// 5 "UI", 6 "Traffic", 8 "Player", 9 "Road", 10 "Terrain", 11 "GPS", 12 "Minimap",
/// 14 "Lamp".
struct LayerMask {
    int value = 0;
    static int NameToLayer(std::string_view name);  ///< -1 for an unknown name
    static std::string LayerToName(int layer);      ///< empty for an unnamed layer
    static int GetMask(std::initializer_list<std::string_view> names);
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  ///< pointing from the other collider toward this one
    float separation = 0.0f;
};

/// What a collision message receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity;  ///< the other body's velocity relative to this one
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int DefaultRaycastLayers = ~(1 << 2);
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    /// The first hit along the ray. A collider the ray starts inside is not hit; `ignore` (when
    /// set) is a body whose own colliders the ray passes through, such as the caster's.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                        const Rigidbody* ignore = nullptr);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    /// A sphere swept from origin along direction; the hit is the first touch. `ignore` as for
    /// Raycast: a sweep that starts overlapping its own body would otherwise stop there.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                           const Rigidbody* ignore = nullptr);
    static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                                int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    /// Body-local; computed from the colliders until set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  ///< radians per second, world axes
    void SetAngularVelocity(const Vector3& w);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    int constraints() const { return constraints_; }
    void SetConstraints(int flags);

    /// The pose the simulation holds (the transform may show an interpolated one).
    Vector3 position() const;
    Quaternion rotation() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    /// Kinematic bodies move there during the next step; dynamic ones are placed there.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

    PhysicsBody* body() const { return body_.get(); }

private:
    friend struct PhysicsBody;
    friend class PhysicsWorld;
    float mass_ = 1.0f, drag_ = 0.0f, angularDrag_ = 0.05f;
    bool isKinematic_ = false, detectCollisions_ = true, useGravity_ = true;
    int constraints_ = RigidbodyConstraintsNone;
    std::unique_ptr<PhysicsBody> body_;

    static constexpr auto inspected = InspectList(
        InspectField("mass", &Rigidbody::mass_),
        InspectField("drag", &Rigidbody::drag_),
        InspectField("angularDrag", &Rigidbody::angularDrag_),
        InspectField("isKinematic", &Rigidbody::isKinematic_),
        InspectField("detectCollisions", &Rigidbody::detectCollisions_),
        InspectField("useGravity", &Rigidbody::useGravity_),
        InspectField("constraints", &Rigidbody::constraints_));
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    /// False: scene queries still find it, but nothing collides with it, stands on it or is told
    /// of touching it (a marker that sensors see, such as a stop line). For a collider without a
    /// rigid body; true by default.
    bool solid() const { return solid_; }
    void SetSolid(bool value);
    /// Grip of the surface: a dry road is 1; tyres multiply their slip curves by it.
    float friction() const { return friction_; }
    void SetFriction(float value);
    /// The rigid body this collider moves with (on its object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

    PhysicsShape* shape() const { return shape_.get(); }

protected:
    /// The shape changed: rebuilt before the next step or query.
    void ShapeChanged();

private:
    friend struct PhysicsShape;
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    bool solid_ = true;
    float friction_ = 1.0f;
    std::unique_ptr<PhysicsShape> shape_;

    static constexpr auto inspected = InspectList(
        InspectField("isTrigger", &Collider::isTrigger_));
};

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    Vector3 size() const { return size_; }
    void SetCenter(const Vector3& c);
    void SetSize(const Vector3& s);
    void Inspect(Inspector& inspector) override;

private:
    Vector3 center_ = Vector3::zero, size_ = Vector3::one;

    static constexpr auto inspected = InspectList(
        InspectField("center", &BoxCollider::center_),
        InspectField("size", &BoxCollider::size_));
};

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(const Vector3& c);
    void SetRadius(float r);
    void Inspect(Inspector& inspector) override;

private:
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;

    static constexpr auto inspected = InspectList(
        InspectField("center", &SphereCollider::center_),
        InspectField("radius", &SphereCollider::radius_));
};

class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }  ///< 0 x, 1 y, 2 z
    void SetCenter(const Vector3& c);
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    void Inspect(Inspector& inspector) override;

private:
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f, height_ = 2.0f;
    int direction_ = 1;

    static constexpr auto inspected = InspectList(
        InspectField("center", &CapsuleCollider::center_),
        InspectField("radius", &CapsuleCollider::radius_),
        InspectField("height", &CapsuleCollider::height_),
        InspectField("direction", &CapsuleCollider::direction_));
};

/// A run-time triangle mesh: concave (static or kinematic only) or its convex hull.
class MeshCollider : public Collider {
public:
    PhysicsMeshPtr sharedMesh() const { return mesh_; }
    void SetSharedMesh(PhysicsMeshPtr mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool value);
    void Inspect(Inspector& inspector) override;

private:
    PhysicsMeshPtr mesh_;
    bool convex_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("convex", &MeshCollider::convex_));
};

}  // namespace kv
