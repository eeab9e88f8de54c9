#pragma once
// What every outdoor scene stands in: the sun, the ambient light and a ground to drive on.
#include "platform/rendering.h"

namespace kv {

inline const Color kSkyColor{0.53f, 0.71f, 0.89f, 1.0f};

/// Makes "Sun" (a directional light casting shadows) in the scene being built and sets the
/// ambient light; with `withGround`, also "Ground", a 400 m grass plane, for a scene without a
/// world of its own.
void BuildEnvironment(bool withGround = true);

}  // namespace kv
