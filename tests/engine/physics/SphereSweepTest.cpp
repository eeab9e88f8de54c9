// The exact ball sweep against static meshes, held against Bullet's general convex sweep on the
// same mesh: where one meets the triangles, so does the other, at the same place.
#include "engine/physics/SphereSweep.h"

#include "tests/support/RoughGround.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace kv {
namespace {

// A bumpy patch of ground, 8 squares a side, offset in its compound without a turn.
struct Ground : test::RoughGround {
    explicit Ground(bool offsetInCompound) : RoughGround({}, offsetInCompound) {}
};

struct Result {
    bool hit;
    btScalar fraction;
    btVector3 normal;
};

// The result is collected in Bullet's own closest-hit callback, as in General, so the fraction and
// normal of the two can be compared directly.
Result Exact(Ground& g, btScalar r, const btVector3& a, const btVector3& b) {
    btCollisionWorld::ClosestConvexResultCallback cb(a, b);
    SweepSphere(g.world, r, a, b, cb);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld};
}

Result General(Ground& g, btScalar r, const btVector3& a, const btVector3& b) {
    btCollisionWorld::ClosestConvexResultCallback cb(a, b);
    btSphereShape ball(r);
    g.world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b), cb);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld};
}

TEST(SphereSweep, MeetsTheMeshWhereBulletsGeneralSweepDoes) {
    for (bool inCompound : {false, true}) {
        Ground g(inCompound);
        // Seeded afresh for each placement of the ground, so both passes draw the same run of
        // random numbers and a failing sweep number can be reproduced.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-3.0f, 3.0f), slant(-1.5f, 1.5f), size(0.1f, 0.6f);
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            const btScalar r = size(random);
            const btVector3 a(across(random), 2.0f, across(random));
            const btVector3 b = a + btVector3(slant(random), -3.5f, slant(random));
            const Result exact = Exact(g, r, a, b), general = General(g, r, a, b);
            ASSERT_EQ(exact.hit, general.hit) << "sweep " << i << (inCompound ? " (in a compound)" : "");
            if (!exact.hit) continue;
            ++hits;
            // A fraction is relative to the sweep's own length, which lies between 3.5 and about
            // 4.1 here. Multiplied out, the tolerance below becomes a distance along the path.
            const btScalar length = (b - a).length();
            EXPECT_NEAR(exact.fraction * length, general.fraction * length, 2e-3) << "sweep " << i;
            EXPECT_GT(exact.normal.dot(general.normal), 0.99f) << "sweep " << i;
        }
        // Misses skip the comparisons above, so without this count the test could pass with
        // nothing compared.
        EXPECT_GT(hits, 300) << "most sweeps reach the ground";
    }
}

TEST(SphereSweep, OneTriangleByFaceEdgeAndCornerAndAMissBeside) {
    // A right triangle flat in the plane y = 0, with legs of 2 along x and z. It is approached
    // from both sides, and the expected normal points back to the side the ball came from.
    const btVector3 tri[3] = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
    struct Case {
        const char* what;
        btVector3 from, delta;
        bool hit;
        btScalar fraction;
        btVector3 normal;
    };
    const btScalar r = 0.5f;
    // A ball touches when its centre is r away, so from 2 above the face it travels 1.5 of 4, a
    // fraction of 0.375. Head on at the corner it travels sqrt(8) - 0.5 of sqrt(8), about 0.82.
    // The pressed-in ball starts with its centre 0.2 from the plane, less than r, so it hits at 0.
    const Case cases[] = {
        {"face from above", {0.5f, 2, 0.5f}, {0, -4, 0}, true, 1.5f / 4, {0, 1, 0}},
        {"face from below", {0.5f, -2, 0.5f}, {0, 4, 0}, true, 1.5f / 4, {0, -1, 0}},
        {"edge from beside", {-2, 0, 1}, {4, 0, 0}, true, 1.5f / 4, {-1, 0, 0}},
        {"corner head on", {-2, 0, -2}, {2, 0, 2}, true, (std::sqrt(8.0f) - 0.5f) / std::sqrt(8.0f),
         btVector3(-1, 0, -1).normalized()},
        {"past the corner", {-2, 2, -2}, {0, -4, 0}, false, 0, {}},
        {"moving away", {0.5f, 1, 0.5f}, {0, 4, 0}, false, 0, {}},
        {"pressed in, moving in", {0.5f, 0.2f, 0.5f}, {0, -1, 0}, true, 0, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // No real fraction is negative, so a hit reported without setting the fraction fails the
        // comparison below.
        btScalar fraction = -1;
        btVector3 normal, point;
        const bool hit = SweepSphereTriangle(c.from, c.delta, r, tri, 1, fraction, normal, point);
        ASSERT_EQ(hit, c.hit) << c.what;
        if (!hit) continue;
        EXPECT_NEAR(fraction, c.fraction, 1e-5) << c.what;
        EXPECT_GT(normal.dot(c.normal), 0.9999f) << c.what;
        // The point touched is on the triangle's plane and r from the centre at the touch.
        EXPECT_NEAR(point.y(), 0, 1e-5) << c.what;
    }
}

}  // namespace
}  // namespace kv
