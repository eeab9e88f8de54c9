/*
 * Puts a name text on each of a truck's plates and hangs a tag over its "Online" child, then hands
 * the pointers to the components that use them. The look-ups run once, so the model and both
 * components must already be on the root, as BuildTruck arranges.
 */
#include "content/trucks/TruckNames.h"

#include "content/characters/NameTag.h"
#include "game/customisation/VehicleMod.h"
#include "game/online/VehicleNetwork.h"

namespace kv {

namespace {
constexpr Vector2 kPlateFace{0.52f, 0.12f};  // m, the plate meshes' face
constexpr float kPlateDepth = 0.02f;         // m
constexpr float kTagHeight = 4.2f;           // m above the truck's origin: clear of the roof and its bars

Text* PlateText(GameObject* root, const char* path, bool front) {
    Transform* plate = root->transform()->Find(path);
    if (!plate) {
        Log::Error("[Trucks] {} has no {}; that plate carries no name", root->name(), path);
        return nullptr;
    }
    return AddPlateText(plate, kPlateFace, kPlateDepth, front);
}
}  // namespace

void AddTruckNames(GameObject* root) {
    Text* front = PlateText(root, "Model/PlateFront", true);
    Text* rear = PlateText(root, "Model/PlateRear", false);
    // Both components share the same two texts; a pointer is null when its plate was missing.
    if (auto* mod = root->GetComponent<VehicleMod>()) {
        mod->plateFront = front;
        mod->plateRear = rear;
    }
    auto* network = root->GetComponent<VehicleNetwork>();
    if (!network) return;
    network->FrontPlate = front;
    network->RearPlate = rear;
    // The tag needs both the network component and this child; without either, nama stays as it
    // was.
    if (Transform* online = root->transform()->Find("Online"))
        network->nama = AddNameTag("NameTag", online, {0, kTagHeight, 0}, 0.6f, 5.0f);
}

}  // namespace kv
