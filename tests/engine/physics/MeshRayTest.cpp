// The quick ray against static meshes, held against Bullet's own ray test on the same mesh: the
// same hits at the same fractions, normals and triangles, bare, offset in a compound and scaled.
#include "engine/physics/MeshRay.h"

#include "tests/support/RoughGround.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace kv {
namespace {

// Rough ground: 12 squares a side, both windings seen from above, turned inside its compound.
struct RayGround : test::RoughGround {
    RayGround(bool inCompound, const btVector3& scale)
        : RoughGround({.cells = 12, .seed = 3, .bump = 0.6f, .mixedWindings = true, .childTurn = 0.1f, .scale = scale},
                      inCompound) {}
};

struct RayAnswer {
    bool hit;
    btScalar fraction;
    btVector3 normal;
    int part, triangle;
};

struct KeptRay final : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -2;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -2;
        return ClosestRayResultCallback::addSingleResult(r, world);
    }
    int part = -2, triangle = -2;
};

RayAnswer Quick(RayGround& g, const btVector3& a, const btVector3& b) {
    KeptRay cb(a, b);
    EXPECT_TRUE(RayTestStaticMesh(a, b, g.object, cb));
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld, cb.part, cb.triangle};
}

RayAnswer Bullets(RayGround& g, const btVector3& a, const btVector3& b) {
    KeptRay cb(a, b);
    g.world.rayTest(a, b, cb);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld, cb.part, cb.triangle};
}

TEST(MeshRay, HitsTheMeshWhereBulletsRayTestDoes) {
    struct Setup {
        bool inCompound;
        btVector3 scale;
    };
    const Setup setups[] = {{false, {1, 1, 1}}, {true, {1, 1, 1}}, {false, {1.5f, 0.7f, 2.0f}}};
    for (const Setup& s : setups) {
        RayGround g(s.inCompound, s.scale);
        std::mt19937 random(17);
        std::uniform_real_distribution<float> across(-9.0f, 9.0f), up(-1.5f, 2.5f), lean(-1.0f, 1.0f), reach(0.2f, 3.0f);
        int hits = 0;
        for (int i = 0; i < 600; ++i) {
            // Mostly down as wheels look, some slanted, some from below, some too short to reach.
            const btVector3 a(across(random), up(random), across(random));
            btVector3 dir = i % 3 ? btVector3(0, -1, 0) : btVector3(lean(random), -1, lean(random)).normalized();
            if (i % 7 == 0) dir = -dir;
            const btVector3 b = a + dir * reach(random);
            RayAnswer quick = Quick(g, a, b), bullet = Bullets(g, a, b);
            ASSERT_EQ(quick.hit, bullet.hit) << i;
            if (!bullet.hit) continue;
            ++hits;
            EXPECT_NEAR(quick.fraction, bullet.fraction, 1e-6f) << i;
            EXPECT_NEAR(quick.normal.dot(bullet.normal), 1.0f, 1e-5f) << i;
            EXPECT_EQ(quick.part, bullet.part) << i;
            EXPECT_EQ(quick.triangle, bullet.triangle) << i;
        }
        EXPECT_GT(hits, 60);  // the table reaches the ground often enough to say something
    }
}

TEST(MeshRay, LeavesOtherShapesToTheCaller) {
    btBoxShape box({1, 1, 1});
    btCollisionObject object;
    object.setCollisionShape(&box);
    btCollisionWorld::ClosestRayResultCallback cb({0, 5, 0}, {0, -5, 0});
    EXPECT_FALSE(RayTestStaticMesh({0, 5, 0}, {0, -5, 0}, object, cb));
    EXPECT_FALSE(cb.hasHit());
}

}  // namespace
}  // namespace kv
