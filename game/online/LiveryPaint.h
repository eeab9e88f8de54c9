#pragma once
// Putting a livery texture on a truck copy's meshes. Each copy builds its own materials, so the
// body and glass materials its renderers share are its own: painting them keeps the dirt and
// later liveries on the same material, as VehicleMod does. Only the model's own body and glass
// materials are painted (a mirror's glass, say, keeps what its camera draws).
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

class VehicleMod;

/// The model's body and glass materials on this copy (empty without a VehicleMod).
std::vector<std::shared_ptr<Material>> LiveryMaterials(const VehicleMod* mod);

/// Sets `texture` as the main texture of those of `materials` that the renderers use, taking
/// the renderers that exist (and, with `visibleOnly`, are active in the scene).
void PaintLivery(const std::vector<Ref<Renderer>>& renderers, const std::vector<std::shared_ptr<Material>>& materials,
                 const std::shared_ptr<Texture>& texture, bool visibleOnly);

}  // namespace kv
