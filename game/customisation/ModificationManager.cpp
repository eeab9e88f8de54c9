/*
 * Turns a tap on a category hotspot into a column of try buttons, one for each variant counted
 * under the truck's "Mods" node. SetPlayer supplies both the truck whose children are counted and
 * the VehicleMod that undoes previews; without the latter no list is built. ShowModListAuto reads
 * the category from the tapped button's place in the hierarchy and hands it to ShowModList as the
 * key. Each new list or return to the categories first empties spawnedButtons, which holds the
 * entries now on screen. An entry's ModController receives the key, the VehicleMod and a
 * zero-based variant index.
 */
#include "game/customisation/ModificationManager.h"

#include "game/customisation/ModController.h"
#include "game/customisation/VehicleMod.h"

#include <algorithm>
#include <cctype>

namespace kv {

std::string CategoryOfHotspot(const GameObject* button) {
    if (!button) return {};
    Transform* parent = button->transform()->parent();
    if (!parent) return {};
    Transform* grand = parent->parent();
    return grand ? grand->gameObject()->name() : parent->gameObject()->name();
}

void ModificationManager::Awake() {
    if (modificationPanel) modificationPanel->SetActive(false);
}

void ModificationManager::SetPlayer(GameObject* newPlayer) {
    // Both refs change together, so the list never counts one truck's variants and previews them
    // on another. A null player clears both, and ShowModList then stops with an error.
    player = newPlayer;
    vehicleMod = newPlayer ? newPlayer->GetComponent<VehicleMod>() : nullptr;
}

void ModificationManager::OpenModificationPanel() {
    if (!modificationPanel) return;
    modificationPanel->SetActive(true);
    ShowCategoryPanel();
    Log::Info("[ModificationManager] Opened customization panel");
}

void ModificationManager::ShowCategoryPanel() {
    if (modificationButton) modificationButton->SetActive(true);
    ClearSpawnedButtons();
    if (titleText) titleText->SetText("SELECT CATEGORY");
}

void ModificationManager::ClearSpawnedButtons() {
    // The refs do not own the entries, so each object is destroyed before the list forgets it;
    // clearing first would leave the old buttons under the parent.
    for (const auto& b : spawnedButtons)
        if (b) Destroy(b.get());
    spawnedButtons.clear();
}

void ModificationManager::ShowModListAuto() {
    auto events = EventSystem::current();
    GameObject* tapped = events ? events->currentSelectedGameObject() : nullptr;
    if (!tapped) {
        Log::Warning("[ModificationManager] Tidak bisa menentukan tombol yang diklik");
        return;
    }
    std::string category = CategoryOfHotspot(tapped);
    if (category.empty()) {
        Log::Warning("[ModificationManager] Gagal membaca nama kategori dari tombol.");
        return;
    }
    ShowModList(category);
}

void ModificationManager::ShowModList(const std::string& modKey) {
    if (!vehicleMod) {
        Log::Error("[ModificationManager] VehicleMod belum di-assign!");
        return;
    }
    // Switching category counts as leaving the last one: its unbought previews go before the new
    // list appears.
    vehicleMod->ResetPreviewMods();
    ClearSpawnedButtons();
    const std::string name = partName ? partName(modKey) : modKey;
    std::string upper = name;
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (titleText) titleText->SetText(upper);
    int n = CountVariants(modKey);
    if (n <= 0) {
        Log::Warning("[ModificationManager] Tidak ada varian ditemukan untuk " + modKey);
        return;
    }
    if (!buttonPrefab) return;
    // Index and label differ by one: with key and name "Bumper", i = 1 makes the object
    // "Bumper_Button_1", labelled "Bumper 2", with variantIndex 1.
    for (int i = 0; i < n; ++i) {
        GameObject* entry = Instantiate(*buttonPrefab, modificationParent.get());
        entry->SetName(modKey + "_Button_" + std::to_string(i));
        if (auto* controller = entry->GetComponent<ModController>()) {
            controller->modKey = modKey;
            controller->vehicleMod = vehicleMod;
            controller->variantIndex = i;
            if (controller->tryButtonText) controller->tryButtonText->SetText(name + " " + std::to_string(i + 1));
        }
        spawnedButtons.emplace_back(entry);
    }
}

int ModificationManager::CountVariants(const std::string& modKey) {
    if (!player) return 0;
    // Two layouts are understood: a node per category holding its variants ("Mods/Bumper/..."), or
    // variants directly under "Mods" ("Mods/Bumper_0"). A category node without children falls
    // through to the second.
    Transform* nested = player->transform()->Find("Mods/" + modKey);
    if (nested && nested->childCount() > 0) {
        Log::Info("[ModificationManager] Ditemukan {} varian di folder Mods/{}", nested->childCount(), modKey);
        return nested->childCount();
    }
    int count = 0;
    if (Transform* mods = player->transform()->Find("Mods"))
        for (Transform* child : mods->children())
            if (child->gameObject()->name().starts_with(modKey + "_")) ++count;
    Log::Info("[ModificationManager] Ditemukan {} varian untuk {} (struktur flat)", count, modKey);
    return count;
}

void ModificationManager::ClosePanel() {
    // The entries stay in spawnedButtons while the panel is hidden; the next opening clears them
    // through ShowCategoryPanel.
    if (vehicleMod) vehicleMod->ResetPreviewMods();
    if (modificationPanel) modificationPanel->SetActive(false);
}

void ModificationManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("buttonPrefab", buttonPrefab ? buttonPrefab->name : std::string());
    in.BeginList("spawnedButtons");
    for (const auto& b : spawnedButtons) in.Field("", b.get());
    in.EndList();
    in.Bind("OpenModificationPanel", this, &ModificationManager::OpenModificationPanel);
    in.Bind("ShowCategoryPanel", this, &ModificationManager::ShowCategoryPanel);
    in.Bind("ShowModList", this, &ModificationManager::ShowModList);
    in.Bind("ShowModListAuto", this, &ModificationManager::ShowModListAuto);
    in.Bind("ClosePanel", this, &ModificationManager::ClosePanel);
}

}  // namespace kv
