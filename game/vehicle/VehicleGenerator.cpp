/*
 * Prepares a truck model by walking its transform tree: parts are found by exact name, Mods and
 * the callipers get new parents, and deeper nodes, layers and shadows are set in bulk. Both moves
 * rely on FindChildByName and keep the part's place in the world. A null model or root changes
 * nothing.
 */
#include "game/vehicle/VehicleGenerator.h"

#include "platform/rendering.h"

#include <array>
#include <charconv>

namespace kv {

// Searches depth first: a child, then everything below it, before the next sibling. The first
// match wins, and the parent itself is not tested.
Transform* VehicleGenerator::FindChildByName(Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (Transform* child : parent->children()) {
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = FindChildByName(child, name)) return found;
    }
    return nullptr;
}

void VehicleGenerator::HandleMods(GameObject* instance) {
    Transform* mods = instance ? FindChildByName(instance->transform(), "Mods") : nullptr;
    if (!mods) {
        Log::Warning("⚠️ Object 'Mods' tidak ditemukan di dalam PlayerModel.");
        return;
    }
    mods->SetParent(transform(), true);
    Log::Info("📦 Mods berhasil di-unparent dan dijadikan child dari VehicleGenerator.");
    // Only the direct children are switched off; Mods itself keeps its state, so a single mod can
    // be shown by activating it.
    for (Transform* child : mods->children()) {
        child->gameObject()->SetActive(false);
        Log::Info("🔒 Child dari Mods dinonaktifkan: " + child->gameObject()->name());
    }
}

namespace {
// Depth is that of the children being visited. The call starts at 1, so the root's own children
// keep their transforms and resetting begins at the grandchildren. Positions are kept; only scale
// and rotation change.
int ResetBelow(Transform* t, int depth) {
    int count = 0;
    for (Transform* child : t->children()) {
        if (depth >= 2) {
            child->SetLocalScale(Vector3::one);
            child->SetLocalRotation(Quaternion::identity);
            ++count;
        }
        count += ResetBelow(child, depth + 1);
    }
    return count;
}
}  // namespace

void VehicleGenerator::ResetTransformFromGrandchild(Transform* root) {
    if (!root) return;
    int count = ResetBelow(root, 1);
    Log::Info("[VehicleGenerator] ResetTransformFromGrandchild: {} node grandchild+ direset di bawah {}", count,
              root->gameObject()->name());
}

void VehicleGenerator::ChangeLayerRecursive(GameObject* obj, int layer) {
    if (!obj) return;
    obj->SetLayer(layer);
    for (Transform* child : obj->transform()->children()) ChangeLayerRecursive(child->gameObject(), layer);
}

void VehicleGenerator::ReparentCallipers(GameObject* newPlayerModel) {
    if (!newPlayerModel) return;
    for (const char* name : {"CalliperFL", "CalliperFR", "CalliperRL", "CalliperRR"}) {
        Transform* calliper = FindChildByName(newPlayerModel->transform(), name);
        // A model may lack some callipers; the others are still moved.
        if (!calliper) continue;
        calliper->SetParent(newPlayerModel->transform(), true);
        Log::Info(std::string("Calliper ") + name + " berhasil dipindahkan ke " + newPlayerModel->name());
    }
}

void VehicleGenerator::UpdateShadowSettings(GameObject* rootObject) {
    if (!rootObject) return;
    // The true argument includes inactive objects, so parts shown later have the same settings.
    for (MeshRenderer* renderer : rootObject->GetComponentsInChildren<MeshRenderer>(true)) {
        renderer->shadowCastingMode = ShadowCastingMode::Off;
        const std::string& name = renderer->gameObject()->name();
        renderer->receiveShadows = name == "Body" || name == "Dashboard";
    }
}

void VehicleGenerator::UnPrefab() { Log::Error("UnPrefab hanya bisa dijalankan di Editor."); }

// Skips the first six characters without checking them and needs the whole rest to be a number:
// "Truck_12" gives 12, while "Truck_12b", "Truck_" or a number too large for an int gives the
// previous index.
int VehicleGenerator::ParseTruckIndex(std::string_view templateName, int previous) {
    if (templateName.size() <= 6) return previous;
    std::string_view tail = templateName.substr(6);
    int value = 0;
    auto [end, error] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (error != std::errc() || end != tail.data() + tail.size()) return previous;
    return value;
}

void VehicleGenerator::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("UnPrefab", this, &VehicleGenerator::UnPrefab);
}

}  // namespace kv
