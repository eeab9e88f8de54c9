#pragma once
// The lights the scene shader sees besides the sun: the point and spot lights nearest to the
// camera, and their upload as the shader's uPoint* uniforms. Spot lights keep to their cone,
// its edge softened over the outer quarter of the angle.
#include "platform/rendering.h"

#include <vector>

namespace kv {

inline constexpr int kMaxLocalLights = 8;

/// The enabled point and spot lights of active objects with some intensity, those whose reach
/// comes nearest to `eye` first, at most kMaxLocalLights.
std::vector<Light*> NearestLocalLights(const Vector3& eye);

/// Sets uPointCount, uPointPos (xyz, range), uPointColor and uPointSpot (direction, cosine of
/// the half angle; -2 for a point light) on the program in use.
void UploadLocalLights(unsigned program, const std::vector<Light*>& lights);

}  // namespace kv
