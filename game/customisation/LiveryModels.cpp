/*
 * Keeps each truck's paintable materials and template texture in three parallel lists indexed by
 * vehicle id. TakeModel fills an entry, and the lookups give null for an id outside the lists or
 * an entry not yet filled, so callers test the result before painting.
 */
#include "game/customisation/LiveryModels.h"

#include "game/customisation/VehicleMod.h"

namespace kv {

namespace {
template <class T>
T At(const std::vector<T>& list, int id) {
    return id >= 0 && id < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(id)] : T{};
}
}  // namespace

void LiveryModels::TakeModel(const VehicleMod& truck) {
    auto id = static_cast<std::size_t>(std::max(truck.VehicleID, 0));
    // The lists grow together, so one size stands for all three. Taking id 3 first leaves entries
    // 0 to 2 empty; a negative id counts as 0.
    if (vehicleBody.size() <= id) {
        vehicleBody.resize(id + 1);
        vehicleGlass.resize(id + 1);
        vehicleLivery.resize(id + 1);
    }
    vehicleBody[id] = truck.materialBody;
    vehicleGlass[id] = truck.materialGlass;
    vehicleLivery[id] = truck.templateLivery;
}

// The pointer is borrowed from the list; don't hold it beyond a TakeModel for the same id.
Material* LiveryModels::Body(int id) const { return At(vehicleBody, id).get(); }
Material* LiveryModels::Glass(int id) const { return At(vehicleGlass, id).get(); }
std::shared_ptr<Texture> LiveryModels::TemplateLivery(int id) const { return At(vehicleLivery, id); }

void LiveryModels::ResetToDefault(int id) const {
    if (Material* body = Body(id)) body->SetMainTexture(TemplateLivery(id));
    if (Material* glass = Glass(id)) glass->SetMainTexture(TemplateLivery(id));
}

}  // namespace kv
