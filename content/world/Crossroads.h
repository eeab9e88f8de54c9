#pragma once
// A signalled four-way junction: a post with a red and a green lamp at each approach, the
// signal cycle (Perempatan), and under each red lamp the stop line the traffic halts at.
#include "platform/rendering.h"
#include "tools/world/MapDescription.h"

#include <memory>

namespace kv {

struct CrossroadsPaint {
    std::shared_ptr<Material> pole, red, green;
};

/// Approach k (1 to 4) arrives heading along yaw 0, 270, 180 and 90 degrees of the junction:
/// from its local -z, +x, +z and -x side, on the left-hand lane.
GameObject* BuildCrossroads(const MapCrossroads& crossroads, Transform* parent, const CrossroadsPaint& paint);

}  // namespace kv
