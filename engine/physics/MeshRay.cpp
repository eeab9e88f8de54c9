/*
 * Collects a mesh's candidate triangles from its tree and runs Bullet's exact ray test on each.
 * RayTestStaticMesh finds the mesh inside the object, checks its format and moves the ray into
 * mesh space. The tree then calls MeshRayNodes for each triangle in the ray's box, which reads the
 * corners and hands them to MeshRayReport, and that passes hits to the caller's callback in world
 * space. The callback is not called before the checks have passed, so a false result leaves it as
 * it was.
 */
#include "engine/physics/MeshRay.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace kv {

namespace {

// Bullet's own triangle test, reporting as the world's ray test reports a mesh's hit.
struct MeshRayReport final : btTriangleRaycastCallback {
    MeshRayReport(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb,
                  const btCollisionObject& o, const btTransform& pose)
        : btTriangleRaycastCallback(from, to, cb.m_flags), result(cb), object(o), pose(pose) {
        // Starting from the callback's closest hit rejects triangles that lie behind something an
        // earlier object reported.
        m_hitFraction = cb.m_closestHitFraction;
    }
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
        // The triangle, also for a mesh inside a compound: Bullet names the child only for shapes
        // that say nothing of their own.
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        // The normal is turned into world space here, which is what the `true` in the next call
        // says.
        btCollisionWorld::LocalRayResult hit(&object, &info, pose.getBasis() * normalLocal, fraction);
        // The base test takes the returned fraction as its new limit, so with a closest-hit
        // callback each hit shortens the ray for the triangles that follow.
        return result.addSingleResult(hit, true);
    }
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject& object;
    btTransform pose;
};

// The triangles of the tree's nodes in the box, from int indices and float vertices.
struct MeshRayNodes final : btNodeOverlapCallback {
    MeshRayNodes(const unsigned char* v, int vs, const unsigned char* i, int is, const btVector3& s, btTriangleCallback& t)
        : vertices(v), vertexStride(vs), indices(i), indexStride(is), scale(s), triangles(t) {}
    void processNode(int part, int triangle) override {
        // Strides are in bytes; widening before the multiplication keeps the offset of a high
        // triangle number from overflowing an int.
        auto* index = reinterpret_cast<const int*>(indices + static_cast<std::ptrdiff_t>(triangle) * indexStride);
        btVector3 corner[3];
        for (int k = 0; k < 3; ++k) {
            auto* p = reinterpret_cast<const float*>(vertices + static_cast<std::ptrdiff_t>(index[k]) * vertexStride);
            // The stored vertices don't include the mesh interface's scaling, so it is applied to
            // each corner.
            corner[k].setValue(p[0] * scale.x(), p[1] * scale.y(), p[2] * scale.z());
        }
        triangles.processTriangle(corner, part, triangle);
    }
    const unsigned char* vertices;
    int vertexStride;
    const unsigned char* indices;
    int indexStride;
    btVector3 scale;
    btTriangleCallback& triangles;
};

}  // namespace

bool RayTestStaticMesh(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                       btCollisionWorld::RayResultCallback& callback) {
    const btCollisionShape* shape = object.getCollisionShape();
    btTransform pose = object.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() != 1) return false;
        pose = pose * compound->getChildTransform(0);
        shape = compound->getChildShape(0);
    }
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
    auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
    btOptimizedBvh* tree = const_cast<btBvhTriangleMeshShape*>(mesh)->getOptimizedBvh();
    const btStridingMeshInterface* data = mesh->getMeshInterface();
    // The box walk is meant for the quantized tree, and only part 0 is locked below, so a mesh of
    // several parts is refused.
    if (!tree || !tree->isQuantized() || !data || data->getNumSubParts() != 1) return false;
    const unsigned char *vertices = nullptr, *indices = nullptr;
    int vertexCount = 0, vertexStride = 0, indexStride = 0, faces = 0;
    PHY_ScalarType vertexType, indexType;
    data->getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices, indexStride, faces,
                                           indexType, 0);
    // The casts in processNode hold only for float vertices and int indices.
    const bool plain = vertexType == PHY_FLOAT && indexType == PHY_INTEGER;
    if (plain) {
        // Rotating and moving the ray doesn't change its length, so fractions found in mesh space
        // hold in the world as they are.
        const btTransform toLocal = pose.inverse();
        const btVector3 a = toLocal * from, b = toLocal * to;
        MeshRayReport report(a, b, callback, object, pose);
        MeshRayNodes nodes(vertices, vertexStride, indices, indexStride, data->getScaling(), report);
        btVector3 lo = a, hi = a;
        lo.setMin(b);
        hi.setMax(b);
        tree->reportAabbOverlappingNodex(&nodes, lo, hi);
    }
    // Pairs with the lock above, also when the format did not fit.
    data->unLockReadOnlyVertexBase(0);
    return plain;
}

}  // namespace kv
