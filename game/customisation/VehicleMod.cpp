/*
 * Restores and changes a truck's look: body parts are children of "Mods" switched on and off,
 * while liveries and rim colours are painted onto materials. Prefs holds a selected index for each
 * part key and an unlock entry for each variant, and a stored selection is shown when its variant
 * is unlocked. Awake rebuilds the look, then Start sends an online owner's choices to the other
 * copies, whose RPC handlers replay them without writing Prefs. PreviewVariant changes the display
 * alone, ApplyVariant also records the selection, and ResetPreviewMods takes locked variants off
 * again. Generate collects the renderers, materials and wheels used for painting.
 */
#include "game/customisation/VehicleMod.h"

#include "game/common/GameMode.h"
#include "game/common/PrefKeys.h"
#include "game/customisation/HtmlColor.h"
#include "game/customisation/LiveryImage.h"
#include "game/vehicle/VehicleGenerator.h"
#include "platform/prefs.h"
#include "platform/vehicle_physics.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace kv {

namespace {

// Accepts null, so the result of Variant can be passed straight in even when the truck lacks that
// part.
void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A renderer with several matching materials would otherwise be listed once for each of them.
void AddOnce(std::vector<Ref<Renderer>>& list, Renderer* r) {
    for (const auto& have : list)
        if (have.get() == r) return;
    list.emplace_back(r);
}

}  // namespace

// The order matters: the scene, game type and network view must be known before IsOwnerHere, the
// liveries loaded before LoadVariants indexes them, and stale selections dropped before they are
// read. The kept livery image comes after LoadVariants, so it covers a ready-made livery when both
// are stored.
void VehicleMod::Awake() {
    rpcs.Register("RPC_SetVariantState", &VehicleMod::RPC_SetVariantState);
    rpcs.Register("RPC_SetLiveryNumber", &VehicleMod::RPC_SetLiveryNumber);
    rpcs.Register("RimsColor", &VehicleMod::RimsColor);
    gameType = Prefs().GetString(PrefKeys::GameType);
    currentScene = SceneManager::GetActiveScene().name();
    audio_ = GetComponent<VehicleAudio>();
    DesignLivery = Resources::LoadAll<Texture2D>("Livery");
    // Taken before any livery is applied, while the material still carries its original texture.
    if (materialBody) templateLivery = materialBody->mainTexture();
    RepairOldVariantData();
    networkView = GetComponent<NetworkView>();
    // Stock parts go on for every copy of a truck, owned or not; LoadVariants then swaps them on
    // the owner's side, and RPCs do so elsewhere.
    ActivateAllDefaults();
    if (IsOwnerHere()) LoadVariants();

    if (Prefs().HasKey(PrefKeys::Username)) {
        std::string name = Prefs().GetString(PrefKeys::Username);
        if (plateFront) plateFront->SetText(name);
        if (plateRear) plateRear->SetText(name);
    }
    std::string liveryKey = PrefKeys::Indexed(PrefKeys::Livery, VehicleID);
    if (Prefs().HasKey(liveryKey)) {
        liveryPath = Prefs().GetString(liveryKey);
        LoadLivery();
    }
    std::string rimsKey = PrefKeys::Indexed(PrefKeys::RimsColor, VehicleID);
    if (Prefs().HasKey(rimsKey)) {
        colorCode = Prefs().GetString(rimsKey);
        if (auto parsed = ParseHtmlColor(colorCode)) {
            color = *parsed;
            ApplyRimsColor(color);
        } else {
            Log::Warning("[VehicleMod] Stored rim colour \"{}\" of truck {} is no colour code; the rims keep theirs",
                         colorCode, VehicleID);
        }
    }
}

// Decides whether the local selections apply to this truck: yes in the menu and offline, online
// just for the player's own truck, and no in other scenes.
bool VehicleMod::IsOwnerHere() const {
    if (currentScene == "Menu") return true;
    if (currentScene != "Play") return false;
    if (gameType == kOffline) return true;
    return gameType == kOnline && networkView && networkView->isMine;
}

void VehicleMod::Start() {
    if (currentScene != "Play") return;
    bool owner = gameType == kOnline && networkView && networkView->isMine;
    if (!owner) return;  // offline there is no one to tell
    SyncAllVariantMods();
    // colorCode was filled in Awake if a colour was stored; a receiver ignores a code that does
    // not parse.
    networkView->RPC("RimsColor", RpcTarget::OthersBuffered, colorCode);
}

void VehicleMod::Update() {
    // Without a VehicleAudio, Speed keeps its last value.
    if (audio_) Speed = audio_->Speed;
}

int VehicleMod::Selected(std::string_view modKey) const {
    // -1 stands for no selection, as 0 is a real variant: the stock part for keys that have one.
    return Prefs().GetInt(PrefKeys::ModSelected(modKey, VehicleID), -1);
}

bool VehicleMod::IsUnlocked(std::string_view modKey, int index) const {
    return PrefKeys::IsUnlocked(Prefs().GetInt(PrefKeys::ModVariant(modKey, index, VehicleID)));
}

GameObject* VehicleMod::Variant(std::string_view modKey, int index) const {
    // Key "Bumper" and index 2 look up "Mods/Bumper_2"; the result is null when the truck has no
    // such child.
    Transform* t = transform()->Find("Mods/" + std::string(modKey) + "_" + std::to_string(index));
    return t ? t->gameObject() : nullptr;
}

bool VehicleMod::HasDefaultMod(const std::string& modKey) const { return defaultModKeys.contains(modKey); }

void VehicleMod::ShowStock(const std::string& modKey, bool shown) {
    if (HasDefaultMod(modKey)) Show(Variant(modKey, 0), shown);
}

void VehicleMod::PreviewVariant(const std::string& modKey, int index) {
    // Clears the whole range, stock part 0 included, so two variants of one key are not shown
    // together. If the wanted index has no object, the part stays bare.
    for (int i = 0; i < kMaxVariants; ++i) Show(Variant(modKey, i), false);
    Show(Variant(modKey, index), true);
}

void VehicleMod::ApplyVariant(const std::string& modKey, int index) {
    ShowStock(modKey, false);
    PreviewVariant(modKey, index);
    // Only the selection is stored here. The caller must see to the unlock entry, since
    // RepairOldVariantData drops a selection without one at the next Awake.
    Prefs().SetInt(PrefKeys::ModSelected(modKey, VehicleID), index);
}

void VehicleMod::RemoveVariant(const std::string& modKey, int index) {
    // A locked variant is left alone, so removing one that was never bought cannot disturb the
    // current selection.
    if (!IsUnlocked(modKey, index)) return;
    Prefs().DeleteKey(PrefKeys::ModVariant(modKey, index, VehicleID));
    Prefs().SetInt(PrefKeys::ModSelected(modKey, VehicleID), -1);
    Show(Variant(modKey, index), false);
    ShowStock(modKey, true);
}

void VehicleMod::RepairOldVariantData() {
    for (const auto& modKey : allModKeys) {
        int selected = Selected(modKey);
        // Tests that an unlock entry exists, not its value. A selection of 2 with no entry for
        // variant 2 is deleted, Selected then gives -1 and the stock part is shown. The 0 that
        // ResetPreviewMods stores for a stock part can go the same way, with the same part on show
        // afterwards.
        if (selected >= 0 && !Prefs().HasKey(PrefKeys::ModVariant(modKey, selected, VehicleID))) {
            Prefs().DeleteKey(PrefKeys::ModSelected(modKey, VehicleID));
            Log::Info("[VehicleMod] Dropped the selection {} of {} on truck {}: that variant was never unlocked",
                      selected, modKey, VehicleID);
        }
    }
}

void VehicleMod::ActivateAllDefaults() {
    for (const auto& modKey : defaultModKeys) Show(Variant(modKey, 0), true);
}

void VehicleMod::LoadVariants() {
    std::string readyKey = PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID);
    LiveryNumber = Prefs().GetInt(readyKey, 0);
    // All conditions must hold before indexing: a stored number beyond the loaded liveries leaves
    // the body texture unchanged.
    if (Prefs().HasKey(readyKey) && LiveryNumber >= 0 && LiveryNumber < static_cast<int>(DesignLivery.size()) &&
        materialBody) {
        // The cast removes const to satisfy the material's setter; the picture itself, shared with
        // DesignLivery, is not modified here.
        Livery = std::const_pointer_cast<Texture2D>(DesignLivery[static_cast<std::size_t>(LiveryNumber)]);
        materialBody->SetMainTexture(Livery);
    }
    for (const auto& modKey : allModKeys) {
        int selected = Selected(modKey);
        // Anything else falls back to the stock part, and for keys without one ShowStock does
        // nothing.
        if (selected >= 0 && IsUnlocked(modKey, selected)) {
            ShowStock(modKey, false);
            PreviewVariant(modKey, selected);
        } else {
            ShowStock(modKey, true);
        }
    }
}

void VehicleMod::LoadLivery() {
    auto texture = LoadKeptLivery(liveryPath);
    // A livery that cannot be loaded leaves body and glass with the textures they already have.
    if (!texture) return;
    if (materialBody) materialBody->SetMainTexture(texture);
    if (materialGlass) materialGlass->SetMainTexture(texture);
}

void VehicleMod::SyncAllVariantMods() {
    if (!networkView) return;
    // LiveryNumber reads 0 when nothing is stored, which is also a real livery. Testing the key
    // avoids painting livery 0 on the other copies of a truck that has none.
    if (Prefs().HasKey(PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID)))
        networkView->RPC("RPC_SetLiveryNumber", RpcTarget::OthersBuffered, LiveryNumber);
    for (const auto& modKey : allModKeys) {
        int selected = Selected(modKey);
        // With no valid selection the stock part is sent as variant 0, so the receiver also hides
        // any other variant of that key.
        if (selected >= 0 && IsUnlocked(modKey, selected)) SyncVariantMod(modKey, selected);
        else if (HasDefaultMod(modKey))
            networkView->RPC("RPC_SetVariantState", RpcTarget::OthersBuffered, modKey, 0);
    }
}

void VehicleMod::SyncVariantMod(const std::string& modKey, int selectedIndex) {
    if (networkView)
        networkView->RPC("RPC_SetVariantState", RpcTarget::OthersBuffered, modKey, selectedIndex);
}

void VehicleMod::RPC_SetVariantState(const std::string& modKey, int selectedIndex) {
    // The bound matches the range PreviewVariant clears: a variant shown beyond it would not be
    // hidden by the next call. Index 0 passes and shows the stock part.
    if (selectedIndex >= 0 && selectedIndex < kMaxVariants) PreviewVariant(modKey, selectedIndex);
    else ShowStock(modKey, true);
}

void VehicleMod::RPC_SetLiveryNumber(int liveryNumber) {
    // The number comes from another machine and indexes this copy's own list, so it is checked
    // against that list's size.
    if (liveryNumber < 0 || liveryNumber >= static_cast<int>(DesignLivery.size())) return;
    auto texture = std::const_pointer_cast<Texture2D>(DesignLivery[static_cast<std::size_t>(liveryNumber)]);
    // Each copy of a truck builds its own materials, so its shared body materials are its own:
    // painting them keeps the dirt and later liveries on the same material.
    for (const auto& r : MeshBodyList)
        if (r)
            for (const auto& m : r->sharedMaterials())
                if (m && Lower(m->name).find("body") != std::string::npos) m->SetMainTexture(texture);
}

void VehicleMod::RimsColor(const std::string& code) {
    if (auto parsed = ParseHtmlColor(code)) ApplyRimsColor(*parsed);
}

void VehicleMod::ApplyRimsColor(Color rimColor) {
    // Rims() gives pointers to the refs, so the first dereference reaches the ref and its test
    // tells whether that wheel is set.
    for (Ref<GameObject>* rim : Rims())
        if (*rim)
            if (auto* r = (*rim)->GetComponent<Renderer>())
                if (Material* m = r->material()) m->SetColor(rimColor);
}

// Walks the visible children of "Mods" and takes off those whose variant is not unlocked, putting
// back the bought selection, else the stock part, else nothing. A visible unlocked variant stays,
// whether selected or not.
void VehicleMod::ResetPreviewMods() {
    Transform* mods = transform()->Find("Mods");
    if (!mods) return;
    std::vector<Transform*> children = mods->children();
    for (Transform* child : children) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        const std::string& name = go->name();
        // Splitting at the last underscore lets keys contain underscores: "Bumper_Front_2" gives
        // key "Bumper_Front" and number 2.
        std::size_t cut = name.rfind('_');
        if (cut == std::string::npos) continue;
        int n = 0;
        const char* end = name.data() + name.size();
        auto [ptr, err] = std::from_chars(name.data() + cut + 1, end, n);
        // The digits must reach the end of the name, so "Lamp_2b" and "Lamp_" are skipped as not
        // being variants.
        if (err != std::errc() || ptr != end || cut + 1 == name.size()) continue;
        std::string modKey = name.substr(0, cut);
        if (IsUnlocked(modKey, n)) continue;
        // A locked stock part is also switched off here, then back on below. With "Bumper_0"
        // visible and nothing selected, it ends visible with 0 stored.
        go->SetActive(false);
        int selected = Selected(modKey);
        if (selected >= 0 && IsUnlocked(modKey, selected)) {
            Show(Variant(modKey, selected), true);
        } else if (HasDefaultMod(modKey) && Variant(modKey, 0)) {
            Show(Variant(modKey, 0), true);
            Prefs().SetInt(PrefKeys::ModSelected(modKey, VehicleID), 0);
        } else {
            // With neither a bought variant nor a stock part to return to, every child of the key
            // is hidden. The underscore in the prefix keeps "Lamp2_0" out when the key is "Lamp".
            for (Transform* other : mods->children())
                if (other->gameObject()->name().starts_with(modKey + "_")) other->gameObject()->SetActive(false);
            Prefs().SetInt(PrefKeys::ModSelected(modKey, VehicleID), -1);
        }
    }
}

void VehicleMod::Generate() {
    VehicleID = VehicleGenerator::ParseTruckIndex(gameObject()->name(), VehicleID);
    // Emptied first so that a second run does not leave renderers from the earlier one.
    MeshBodyList.clear();
    MeshGlassList.clear();
    // Inactive children are included, so the meshes of hidden variants are listed too.
    for (auto* r : GetComponentsInChildren<MeshRenderer>(true)) {
        for (const auto& m : r->sharedMaterials()) {
            if (!m) continue;
            std::string name = Lower(m->name);
            // The name is lowered first, so "Truck_Body" matches. The two tests are independent: a
            // name with both words goes into both lists.
            if (name.find("body") != std::string::npos) {
                AddOnce(MeshBodyList, r);
                // The first match is kept, and a material already set stays even though the lists
                // are rebuilt.
                if (!materialBody) materialBody = m;
            }
            if (name.find("glass") != std::string::npos) {
                AddOnce(MeshGlassList, r);
                if (!materialGlass) materialGlass = m;
            }
        }
    }
    Log::Info("✅ Body mesh ditemukan: {} | Glass mesh: {}", MeshBodyList.size(), MeshGlassList.size());
    RimsFL = GameObject::Find("RimsFL");
    RimsFR = GameObject::Find("RimsFR");
    RimsRL = GameObject::Find("RimsRL");
    RimsRR = GameObject::Find("RimsRR");
    RimsRL2 = GameObject::Find("RimsRL2");
    RimsRR2 = GameObject::Find("RimsRR2");
}

void VehicleMod::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("Livery", Livery ? Livery->name : std::string());
    in.Field("materialBody", materialBody ? materialBody->name : std::string());
    in.Field("materialGlass", materialGlass ? materialGlass->name : std::string());
    in.Field("bodyTexture", materialBody && materialBody->mainTexture() ? materialBody->mainTexture()->name : std::string());
    in.Field("glassTexture",
             materialGlass && materialGlass->mainTexture() ? materialGlass->mainTexture()->name : std::string());
    in.Field("MeshBodyList", static_cast<int>(MeshBodyList.size()));
    in.Field("MeshGlassList", static_cast<int>(MeshGlassList.size()));
    in.BeginList("DesignLivery");
    for (const auto& t : DesignLivery) in.Field("", t ? t->name : std::string());
    in.EndList();
    in.BeginList("shownMods");
    // Reports the children that are switched on now, previews included, which can differ from the
    // stored selections.
    if (Transform* mods = transform()->Find("Mods"))
        for (Transform* child : mods->children())
            if (child->gameObject()->activeSelf()) in.Field("", child->gameObject()->name());
    in.EndList();
    in.Bind("PreviewVariant", this, &VehicleMod::PreviewVariant);
    in.Bind("ApplyVariant", this, &VehicleMod::ApplyVariant);
    in.Bind("RemoveVariant", this, &VehicleMod::RemoveVariant);
    in.Bind("ResetPreviewMods", this, &VehicleMod::ResetPreviewMods);
    in.Bind("RPC_SetVariantState", this, &VehicleMod::RPC_SetVariantState);
    in.Bind("RPC_SetLiveryNumber", this, &VehicleMod::RPC_SetLiveryNumber);
    in.Bind("RimsColor", this, &VehicleMod::RimsColor);
}

}  // namespace kv
