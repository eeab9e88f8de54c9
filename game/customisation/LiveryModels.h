#pragma once
// What both livery panels paint: per truck model, the body and glass materials and the
// template livery, taken from the display truck when the garage opens for it.
#include "platform/rendering.h"

#include <memory>
#include <vector>

namespace kv {

class VehicleMod;

struct LiveryModels {
    std::vector<std::shared_ptr<Material>> vehicleBody, vehicleGlass;
    std::vector<std::shared_ptr<Texture>> vehicleLivery;

    /// The truck's materials and its present body texture become entry `VehicleID`.
    void TakeModel(const VehicleMod& truck);
    Material* Body(int id) const;
    Material* Glass(int id) const;
    std::shared_ptr<Texture> TemplateLivery(int id) const;
    /// Body and glass back to the template livery.
    void ResetToDefault(int id) const;
};

}  // namespace kv
