#pragma once
// A short ray against a static triangle mesh the quick way: the mesh's tree is walked with the
// ray's bounding box (integer compares on the quantized nodes) and the triangles it reports are
// hit exactly, where Bullet's ray walk clips the ray against every node's box on the way. For a
// wheel's ray, not for a long slanted one: its box would hold a great many triangles.
#include <btBulletCollisionCommon.h>

namespace kv {

/// As btCollisionWorld::rayTestSingle for a static triangle mesh (bare, or the one child of a
/// compound), reporting to the same callback with the same shape info. False, having done
/// nothing, for any other shape or a mesh stored in another format: the caller tests it itself.
bool RayTestStaticMesh(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                       btCollisionWorld::RayResultCallback& callback);

}  // namespace kv
