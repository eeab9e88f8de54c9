/*
 * Finds a truck's body and glass materials and swaps their main texture wherever the given
 * renderers use them.
 */
#include "game/online/LiveryPaint.h"

#include "game/customisation/VehicleMod.h"

#include <algorithm>

namespace kv {

std::vector<std::shared_ptr<Material>> LiveryMaterials(const VehicleMod* mod) {
    std::vector<std::shared_ptr<Material>> out;
    if (!mod) return out;
    for (const auto& m : {mod->materialBody, mod->materialGlass})
        if (m) out.push_back(m);
    return out;
}

void PaintLivery(const std::vector<Ref<Renderer>>& renderers, const std::vector<std::shared_ptr<Material>>& materials,
                 const std::shared_ptr<Texture>& texture, bool visibleOnly) {
    for (const auto& r : renderers) {
        if (!r || (visibleOnly && !r->gameObject()->activeInHierarchy())) continue;
        // Materials are compared by pointer, so an equal-looking copy is not painted. A material
        // shared by several renderers is just set again to the same texture.
        for (const auto& m : r->sharedMaterials())
            if (m && std::find(materials.begin(), materials.end(), m) != materials.end()) m->SetMainTexture(texture);
    }
}

}  // namespace kv
