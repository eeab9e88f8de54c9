/*
 * Turns collider components into Bullet shapes with the transform's scale baked in, so the poses
 * given to Bullet carry only rotation and position. The setters just mark the shape dirty; Build
 * runs later, from the physics world's sync or from bounds(). A collider's shape is registered
 * with the world while the collider is enabled, and the world decides whether it stands alone or
 * joins a rigid body. A collider that can't make a shape keeps a null one, which the users of the
 * shape have to expect.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace kv {

// Makes a flat square grid centred on the origin at y 0. Two cells of size 1 give half = 1, so the
// vertices lie at -1, 0 and 1 on x and z: 9 vertices and 8 triangles. Fewer than one cell counts
// as one.
std::shared_ptr<PhysicsMesh> PhysicsMesh::FlatGrid(int cells, float cellSize) {
    auto mesh = std::make_shared<PhysicsMesh>();
    cells = std::max(1, cells);
    const float half = cellSize * static_cast<float>(cells) * 0.5f;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            mesh->vertices.push_back({static_cast<float>(i) * cellSize - half, 0, static_cast<float>(j) * cellSize - half});
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // The j index runs fastest, so one step in i skips cells + 1 vertices: with 2 cells, i
            // = 1 and j = 0 give a = 3, b = 4, c = 6, d = 7. Both triangles wind the same way,
            // with their normals up.
            int a = i * (cells + 1) + j, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, b, d, c});
        }
    return mesh;
}

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(const Vector3& v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

// The user index and pointer lead from Bullet's object back to this shape. The index tells which
// type the pointer has, so the two must be set together, and the shape must not move in memory.
PhysicsShape::PhysicsShape(Collider* o) : owner(o), object(std::make_unique<btCollisionObject>()) {
    object->setUserIndex(static_cast<int>(PhysicsKind::Shape));
    object->setUserPointer(this);
}

PhysicsShape::~PhysicsShape() = default;

// Builds the shape anew from the owner's present settings and scale. The old shape is destroyed on
// the way, so an object that is in the world has to be taken out first, as ResolveAttachments
// does.
void PhysicsShape::Build() {
    dirty = false;
    Vector3 scale = Abs(owner->transform()->lossyScale());
    std::unique_ptr<btCollisionShape> built;
    Vector3 center = Vector3::zero;
    if (auto* box = dynamic_cast<BoxCollider*>(owner)) {
        Vector3 half = Vector3::Scale(Abs(box->size()), scale) * 0.5f;
        built = std::make_unique<btBoxShape>(ToBt(half));
        // The margin shrinks with thin boxes: a box 0.1 thick has a half extent of 0.05 and gets
        // 0.2 * 0.05 = 0.01 instead of 0.04.
        built->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        center = Vector3::Scale(box->center(), scale);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(owner)) {
        // A sphere can't be stretched, so the largest scale counts: radius 0.5 at scale (1, 2, 3)
        // becomes 1.5.
        built = std::make_unique<btSphereShape>(std::fabs(sphere->radius()) * MaxOf(scale));
        center = Vector3::Scale(sphere->center(), scale);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(owner)) {
        int axis = std::clamp(capsule->direction(), 0, 2);
        float along = scale[axis];
        // The radius follows the larger of the two scales across the capsule's axis, and the
        // height the scale along it.
        float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
        float r = std::fabs(capsule->radius()) * across;
        // Bullet's height leaves out the round caps: height 2 and radius 0.5 leave a cylinder of
        // 1. A capsule shorter than its two radii gets 0 and is a sphere.
        float cyl = std::max(0.0f, std::fabs(capsule->height()) * along - 2.0f * r);
        if (axis == 0) built = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 1) built = std::make_unique<btCapsuleShape>(r, cyl);
        else built = std::make_unique<btCapsuleShapeZ>(r, cyl);
        center = Vector3::Scale(capsule->center(), scale);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(owner)) {
        const PhysicsMesh* m = mesh->sharedMesh().get();
        // A hull needs only points, while a triangle mesh needs at least one whole triangle.
        // Otherwise the collider is left without a shape and the world adds no object for it.
        if (!m || m->vertices.empty() || (!mesh->convex() && m->triangles.size() < 3)) {
            shape.reset();
            inner.reset();
            return;
        }
        vertices.clear();
        for (const auto& v : m->vertices) {
            Vector3 s = Vector3::Scale(v, scale);
            vertices.insert(vertices.end(), {s.x, s.y, s.z});
        }
        if (mesh->convex()) {
            auto hull = std::make_unique<btConvexHullShape>(vertices.data(), static_cast<int>(m->vertices.size()),
                                                            static_cast<int>(3 * sizeof(btScalar)));
            // Drops the points that don't shape the hull, so later contact tests go through fewer
            // of them.
            hull->optimizeConvexHull();
            hull->setMargin(0.01f);
            // The box cached by the constructor was worked out with the earlier margin, so it is
            // computed again after setMargin.
            hull->recalcLocalAabb();
            built = std::move(hull);
        } else {
            // Left-over indices at the end are ignored: 10 indices count as 9, three triangles.
            int count = static_cast<int>(m->triangles.size() / 3) * 3;
            indices.clear();
            int vc = static_cast<int>(m->vertices.size());
            for (int i = 0; i < count; i += 3) {
                int a = m->triangles[static_cast<std::size_t>(i)], b = m->triangles[static_cast<std::size_t>(i + 1)],
                    c = m->triangles[static_cast<std::size_t>(i + 2)];
                if (a < 0 || b < 0 || c < 0 || a >= vc || b >= vc || c >= vc) continue;  // a bad index drops its triangle
                indices.insert(indices.end(), {a, b, c});
            }
            if (indices.size() != static_cast<std::size_t>(count))
                Log::Warning("[MeshCollider] '{}': {} triangle(s) with indices out of range left out", owner->name(),
                             (static_cast<std::size_t>(count) - indices.size()) / 3);
            if (indices.empty()) {
                shape.reset();
                inner.reset();
                return;
            }
            // Bullet reads both arrays in place rather than copying them, so `vertices`, `indices`
            // and `meshData` have to live as long as the shape.
            meshData = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(indices.size() / 3), indices.data(), static_cast<int>(3 * sizeof(int)), vc,
                vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            // The first flag asks for a quantized tree, which RayTestStaticMesh needs, and the
            // second builds it at once.
            built = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), true, true);
            built->setMargin(0.0f);
        }
    }
    if (!built) {
        shape.reset();
        inner.reset();
        return;
    }
    if (center == Vector3::zero) {
        inner.reset();
        shape = std::move(built);
    } else {
        // Bullet shapes sit at their own origin, so an offset centre needs a compound around the
        // shape. The compound doesn't own its child: `inner` keeps it alive.
        auto wrapper = std::make_unique<btCompoundShape>(false);
        wrapper->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(center)), built.get());
        inner = std::move(built);
        shape = std::move(wrapper);
    }
    object->setCollisionShape(shape.get());
    int flags = object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    // Triggers and colliders that are not solid push nothing. The bit is also cleared explicitly,
    // because the same object lives through many builds and would otherwise keep it.
    flags = owner->isTrigger() || !owner->solid() ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setFriction(owner->friction());
    object->setRestitution(0.0f);
}

// ---------------------------------------------------------------------------------------------

Collider::Collider() : shape_(std::make_unique<PhysicsShape>(this)) {}

// Covers a collider destroyed while still registered. With the engine gone there is no world to
// ask for.
Collider::~Collider() {
    if (shape_->registered && Engine::Exists()) PhysicsWorld::Current().Unregister(shape_.get());
}

void Collider::OnEnable() { PhysicsWorld::Current().Register(shape_.get()); }
void Collider::OnDisable() { PhysicsWorld::Current().Unregister(shape_.get()); }
void Collider::OnDestroy() { PhysicsWorld::Current().Unregister(shape_.get()); }

// Only marks the change, so several setters in a row cost one build at the next sync.
void Collider::ShapeChanged() {
    shape_->dirty = true;
    if (shape_->registered && Engine::Exists()) PhysicsWorld::Current().TopologyChanged();
}

void Collider::SetIsTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::SetSolid(bool value) {
    solid_ = value;
    ShapeChanged();
}

void Collider::SetFriction(float value) {
    friction_ = std::max(0.0f, value);
    ShapeChanged();
}

// The nearest enabled body wins, starting with the collider's own object and going up through its
// parents; a disabled one is passed over.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    // A registered shape may be in use by the world or by a body's compound, so the world rebuilds
    // it together with them. An unregistered one can be built right here.
    if (shape_->dirty && shape_->registered) PhysicsWorld::Current().Sync();
    else if (shape_->dirty) shape_->Build();
    // Without a shape the bounds are a point at the transform's position.
    if (!shape_->shape) return Bounds::FromCenterSize(transform()->position(), Vector3::zero);
    Transform* t = transform();
    btVector3 mn, mx;
    shape_->shape->getAabb(btTransform(ToBt(t->rotation()), ToBt(t->position())), mn, mx);
    return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

void Collider::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    if (!solid_) in.Field("solid", solid_);
    in.Field("attachedRigidbody", static_cast<const Component*>(attachedRigidbody()));
}

void BoxCollider::SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
void BoxCollider::SetSize(const Vector3& s) { size_ = s; ShapeChanged(); }
void BoxCollider::Inspect(Inspector& in) {
    Collider::Inspect(in);
    InspectFields(in, *this, inspected);
}

void SphereCollider::SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
void SphereCollider::SetRadius(float r) { radius_ = r; ShapeChanged(); }
void SphereCollider::Inspect(Inspector& in) {
    Collider::Inspect(in);
    InspectFields(in, *this, inspected);
}

void CapsuleCollider::SetCenter(const Vector3& c) { center_ = c; ShapeChanged(); }
void CapsuleCollider::SetRadius(float r) { radius_ = r; ShapeChanged(); }
void CapsuleCollider::SetHeight(float h) { height_ = h; ShapeChanged(); }
void CapsuleCollider::SetDirection(int axis) { direction_ = axis; ShapeChanged(); }
void CapsuleCollider::Inspect(Inspector& in) {
    Collider::Inspect(in);
    InspectFields(in, *this, inspected);
}

void MeshCollider::SetSharedMesh(PhysicsMeshPtr mesh) { mesh_ = std::move(mesh); ShapeChanged(); }
void MeshCollider::SetConvex(bool value) { convex_ = value; ShapeChanged(); }
void MeshCollider::Inspect(Inspector& in) {
    Collider::Inspect(in);
    InspectFields(in, *this, inspected);
    in.Field("triangles", mesh_ ? static_cast<int>(mesh_->triangles.size() / 3) : 0);
}

}  // namespace kv
