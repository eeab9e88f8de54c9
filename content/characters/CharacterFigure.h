#pragma once
// The drivers' bodies: a jointed figure of boxes whose limbs hang from named joints ("Hips",
// "Spine", "Head", "UpperArmL", "LowerArmL", "UpperLegL", "LowerLegL" ...), so that walking,
// sitting and dancing are turns of those joints. Sixteen looks, told apart by colours, hats
// and builds.
#include "platform/engine.h"

namespace kv {

inline constexpr int kCharacterLooks = 16;

enum class FigurePose { Standing, Sitting };

/// Builds look `index` (taken modulo the number of looks) as "Figure" under `parent`, feet on
/// the parent's origin when standing, seat on it when sitting.
GameObject* BuildCharacterFigure(int index, Transform* parent, FigurePose pose = FigurePose::Standing);

/// Turns the joints of a figure into a pose (the figure keeps its joints' names).
void SetFigurePose(GameObject* figure, FigurePose pose);

}  // namespace kv
