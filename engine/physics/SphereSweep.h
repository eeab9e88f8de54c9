#pragma once
// A ball swept through the world the quick way: against a static triangle mesh it is solved
// exactly, triangle by triangle, over the mesh's own tree (the general convex sweep runs GJK on
// every triangle, ten times the cost of a ray); any other shape gets Bullet's general sweep.
#include <btBulletCollisionCommon.h>

namespace kv {

/// The earliest touch of a ball of radius r whose centre moves from `from` to `from + delta`,
/// no later than `limit` (a fraction of the move), against one triangle. On a hit: the fraction,
/// the normal (from the triangle toward the centre) and the touching point.
bool SweepSphereTriangle(const btVector3& from, const btVector3& delta, btScalar r, const btVector3 (&triangle)[3],
                         btScalar limit, btScalar& fraction, btVector3& normal, btVector3& point);

/// As btCollisionWorld::convexSweepTest with a sphere, reporting to the same callback (its
/// needsCollision filter, its closest fraction).
void SweepSphere(const btCollisionWorld& world, btScalar radius, const btVector3& from, const btVector3& to,
                 btCollisionWorld::ConvexResultCallback& callback);

}  // namespace kv
