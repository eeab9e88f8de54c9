/*
 * The sweep narrows in stages, from a box query on the broadphase to single triangles. SweepSphere
 * gathers objects whose boxes meet the box around the whole move, and SweepCandidates sends each
 * to the mesh path or to Bullet's own query. The mesh path works in the mesh's local space and
 * turns its one earliest touch back into world space for the callback. The callback's
 * m_closestHitFraction is the shared state: it is the starting limit for each mesh, so a callback
 * that lowers it on a hit makes later objects cheaper to reject.
 */
#include "engine/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Smallest root in [0, limit] of a t^2 + b t + c = 0, for a ball that starts outside (c > 0).
bool EarliestSweepRoot(btScalar a, btScalar b, btScalar c, btScalar limit, btScalar& t) {
    // c is squared distance minus r squared, so c <= 0 means the ball starts within r; only the
    // face test can report that. A tiny a means no movement relative to the feature, and would be
    // a division by almost zero below.
    if (c <= 0 || a <= SIMD_EPSILON) return false;
    const btScalar disc = b * b - 4 * a * c;
    if (disc < 0) return false;
    // The smaller root is the moment of entry. A centre 5 away with r = 1 and a move of 8 straight
    // at the point gives a = 64, b = -80, c = 24, so the root is (80 - 16) / 128 = 0.5: 4
    // travelled, 1 left. Moving away makes b positive and the root negative.
    const btScalar root = (-b - std::sqrt(disc)) / (2 * a);
    if (root < 0 || root > limit) return false;
    t = root;
    return true;
}

struct SweepBest {
    btScalar fraction;
    btVector3 normal, point;
    // Stays -1 until a triangle is hit; fraction has no default and must be set before the walk
    // starts.
    int triangle = -1;
};

// The BVH's triangles near the sweep, each solved exactly; the earliest kept.
struct MeshSweepCallback final : btTriangleCallback {
    btVector3 from, delta;
    btScalar radius;
    SweepBest best;
    void processTriangle(btVector3* t, int, int triangleIndex) override {
        const btVector3 tri[3] = {t[0], t[1], t[2]};
        btScalar f;
        btVector3 n, p;
        // SweepSphereTriangle also accepts a touch exactly at the limit, so the strict comparison
        // keeps the first of two equal hits and drops one no earlier than the callback already
        // has.
        if (SweepSphereTriangle(from, delta, radius, tri, best.fraction, f, n, p) && f < best.fraction) {
            best.fraction = f;
            best.normal = n;
            best.point = p;
            best.triangle = triangleIndex;
        }
    }
};

// A static mesh, bare or as the one child of a compound (a mesh collider with a centre).
const btBvhTriangleMeshShape* SweptMeshOf(const btCollisionShape* shape, btTransform& local, int& child) {
    child = -1;
    local.setIdentity();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        // With several children one local transform and one child index would not do, so such
        // compounds take the general path.
        if (compound->getNumChildShapes() != 1) return nullptr;
        shape = compound->getChildShape(0);
        local = compound->getChildTransform(0);
        child = 0;
    }
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    return static_cast<const btBvhTriangleMeshShape*>(shape);
}

struct SweepCandidates final : btBroadphaseAabbCallback {
    const btCollisionWorld* world;
    btCollisionWorld::ConvexResultCallback* callback;
    btVector3 from, to;
    btScalar radius;

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can come earlier than a touch at the start.
        if (callback->m_closestHitFraction == 0) return false;
        auto* p = const_cast<btBroadphaseProxy*>(proxy);
        if (!callback->needsCollision(p)) return true;
        auto* object = static_cast<const btCollisionObject*>(p->m_clientObject);
        btTransform local;
        int child;
        if (const btBvhTriangleMeshShape* mesh = SweptMeshOf(object->getCollisionShape(), local, child)) {
            Mesh(object, *mesh, object->getWorldTransform() * local, child);
        } else {
            btSphereShape ball(radius);
            const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            btCollisionWorld::objectQuerySingle(&ball, a, b, const_cast<btCollisionObject*>(object), object->getCollisionShape(),
                                                object->getWorldTransform(), *callback, 0);
        }
        return true;
    }

    void Mesh(const btCollisionObject* object, const btBvhTriangleMeshShape& mesh, const btTransform& pose, int child) {
        // inverse() assumes rotation and translation only. Under such a pose lengths are
        // unchanged, so the radius and the fraction hold in both spaces.
        const btTransform toLocal = pose.inverse();
        MeshSweepCallback sweep;
        sweep.from = toLocal * from;
        sweep.delta = toLocal * to - sweep.from;
        sweep.radius = radius;
        sweep.best.fraction = callback->m_closestHitFraction;
        const btVector3 extent(radius, radius, radius);
        const_cast<btBvhTriangleMeshShape&>(mesh).performConvexcast(&sweep, sweep.from, sweep.from + sweep.delta,
                                                                     -extent, extent);
        if (sweep.best.triangle < 0) return;
        btCollisionWorld::LocalShapeInfo info;
        // For a compound the child's index takes the triangle's place, marked by part -1; the
        // triangle number is reported only for a bare mesh.
        info.m_shapePart = child < 0 ? 0 : -1;
        info.m_triangleIndex = child < 0 ? sweep.best.triangle : child;
        btCollisionWorld::LocalConvexResult result(object, &info, pose.getBasis() * sweep.best.normal,
                                                   pose * sweep.best.point, sweep.best.fraction);
        // The result points at info, which lives on this stack frame, so a callback must copy what
        // it wants to keep. The true says the normal is already in world space.
        callback->addSingleResult(result, true);
    }
};

}  // namespace

bool SweepSphereTriangle(const btVector3& from, const btVector3& delta, btScalar r, const btVector3 (&tri)[3],
                         btScalar limit, btScalar& fraction, btVector3& normal, btVector3& point) {
    bool hit = false;
    btScalar best = limit;
    // The face: the centre reaches the plane lifted by r, inside the triangle.
    btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
    // Twice the triangle's area. A sliver has no usable normal and skips the face test, but its
    // edges and corners are still tried.
    const btScalar area = n.length();
    if (area > SIMD_EPSILON) {
        n /= area;
        // The edge cross products follow the winding, so testing them against a flipped n would
        // reverse all three signs.
        const btVector3 wound = n;  // the winding's side, for the inside test
        btScalar s0 = n.dot(from - tri[0]), sd = n.dot(delta);
        if (s0 < 0) {  // a triangle has two sides: the ball meets the one it is on
            n = -n;
            s0 = -s0;
            sd = -sd;
        }
        if (sd < 0) {
            // Already closer than r (a wheel pressed past its stop): touching from the start.
            const btScalar t = s0 >= r ? (s0 - r) / -sd : 0;
            if (t <= best) {
                // Steps from the centre down to the plane: by r at a normal touch, by s0 when
                // already closer. With r = 0.5, s0 = 2 and sd = -3, t is 0.5; with s0 = 0.3, t is
                // 0 and the step 0.3.
                const btVector3 p = from + delta * t - n * std::min(s0, r);
                // Inside when p is on the inner side of all three edges.
                bool inside = true;
                for (int i = 0; i < 3 && inside; ++i)
                    inside = (tri[(i + 1) % 3] - tri[i]).cross(p - tri[i]).dot(wound) >= 0;
                if (inside) {
                    best = t;
                    normal = n;
                    point = p;
                    hit = true;
                }
            }
        }
    }
    // The edges: the centre reaches a cylinder of radius r around the segment.
    for (int i = 0; i < 3; ++i) {
        const btVector3& p = tri[i];
        const btVector3 e = tri[(i + 1) % 3] - p;
        const btScalar ee = e.length2();
        if (ee <= SIMD_EPSILON) continue;
        const btVector3 m = from - p;
        // Removing the part along the edge leaves the distance to its infinite line, a quadratic
        // in t.
        const btVector3 mp = m - e * (m.dot(e) / ee), dp = delta - e * (delta.dot(e) / ee);
        btScalar t;
        if (!EarliestSweepRoot(dp.length2(), 2 * mp.dot(dp), mp.length2() - r * r, best, t)) continue;
        const btVector3 c = from + delta * t;
        const btScalar u = (c - p).dot(e) / ee;
        // Beyond either end the line was touched but not the segment. best must still be unchanged
        // here, or this false touch would hide a later real one at a corner.
        if (u < 0 || u > 1) continue;
        const btVector3 q = p + e * u;
        best = t;
        // c - q has length r at the touch, so the normal needs r > 0.
        normal = (c - q).normalized();
        point = q;
        hit = true;
    }
    // The corners: the centre reaches a ball of radius r around each.
    for (const btVector3& v : tri) {
        const btVector3 m = from - v;
        btScalar t;
        if (!EarliestSweepRoot(delta.length2(), 2 * m.dot(delta), m.length2() - r * r, best, t)) continue;
        best = t;
        normal = (from + delta * t - v).normalized();
        point = v;
        hit = true;
    }
    // On a miss, fraction, normal and point are left unwritten, so the caller must look at the
    // return value first.
    if (hit) fraction = best;
    return hit;
}

void SweepSphere(const btCollisionWorld& world, btScalar radius, const btVector3& from, const btVector3& to,
                 btCollisionWorld::ConvexResultCallback& callback) {
    const btVector3 extent(radius, radius, radius);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    SweepCandidates candidates;
    candidates.world = &world;
    candidates.callback = &callback;
    candidates.from = from;
    candidates.to = to;
    candidates.radius = radius;
    // The box covers the whole move and is loose for a diagonal one, so an object found here is
    // only a candidate.
    const_cast<btCollisionWorld&>(world).getBroadphase()->aabbTest(lo - extent, hi + extent, candidates);
}

}  // namespace kv
