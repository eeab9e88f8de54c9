#pragma once
// A rim model's picture for its button: the mesh seen from the outside along its axle (x) on a
// dark tyre, the spokes and hub that stand out of the barrel lit, the barrel's face dark.
#include "platform/rendering.h"
#include "platform/ui.h"

#include <memory>
#include <string>

namespace kv {

/// A `size` x `size` picture of `mesh`, transparent round the tyre.
std::shared_ptr<const Sprite> PaintRimPicture(const Mesh& mesh, std::string name, int size = 128,
                                              Color metal = {0.62f, 0.63f, 0.66f, 1.0f});

}  // namespace kv
