/*
 * Lets the player try rim models and colours on the truck's wheels and writes the choice to Prefs
 * once the reward runs. RimsManager loads the models at its start and keeps their meshes by index;
 * a ChangeRims button takes its index from its own object name and uses it both to paint its
 * picture and to ask for that model. Trying changes the wheels and records the value in ColorCode
 * or RimNumber, and the keep methods later store that same value under the current VehicleID.
 * Buttons may start before the manager, so they poll for their mesh.
 */
#include "game/customisation/RimsManager.h"

#include "game/common/Visibility.h"
#include "game/common/PrefKeys.h"
#include "game/customisation/Reward.h"
#include "game/customisation/HtmlColor.h"
#include "game/customisation/LiveryReadyManager.h"
#include "game/customisation/RimPicture.h"
#include "game/settings/SoundManager.h"
#include "platform/prefs.h"

namespace kv {

void RimsManager::Start() {
    ModelRims = Resources::LoadAll<Template>("Rims");
    // The models are built once, hidden, to read their meshes.
    for (const auto& t : ModelRims) {
        std::shared_ptr<Mesh> mesh;
        if (t) {
            // The copies stay as inactive children of this object, which is why the filter search
            // below is told to include inactive ones.
            GameObject* model = Instantiate(*t, transform());
            model->SetActive(false);
            if (auto* filter = model->GetComponentInChildren<MeshFilter>(true)) mesh = filter->sharedMesh();
        }
        // A null is pushed for a missing template or filter too, so meshes_ keeps the same indices
        // as ModelRims.
        meshes_.push_back(mesh);
    }
}

std::shared_ptr<Mesh> RimsManager::ModelMesh(int index) const {
    return index >= 0 && index < static_cast<int>(meshes_.size()) ? meshes_[static_cast<std::size_t>(index)] : nullptr;
}

// Unset wheels come back as null, so callers test each entry.
std::array<GameObject*, 6> RimsManager::Rims() const {
    return {RimsFL.get(), RimsFR.get(), RimsRL.get(), RimsRR.get(), RimsRL2.get(), RimsRR2.get()};
}

void RimsManager::RimsPaint() {
    if (!colorPicker) return;
    // The listener holds a Ref and tests it, as the picker may call it after this manager is gone.
    Ref<RimsManager> self = this;
    colorPicker->onColorChanged.AddListener([self](Color c) {
        if (self) self->UpdateColor(c);
    });
    if (auto parsed = ParseHtmlColor(ColorCode)) colorPicker->SetColor(*parsed);
}

std::string RimsManager::ColorToHex(Color32 c) const { return kv::ColorToHex(c, displayAlpha); }

void RimsManager::UpdateColor(Color newColor) {
    Show(RimsColorModal, true);
    // The colour goes through its text code and back before it is applied, so the rims show what
    // the stored code will yield later, including the rounding to eight bits a channel.
    ColorCode = ColorToHex(ToColor32(newColor));
    auto parsed = ParseHtmlColor(ColorCode);
    if (!parsed) return;
    color = *parsed;
    for (GameObject* rim : Rims())
        if (rim)
            if (auto* r = rim->GetComponent<Renderer>())
                if (Material* m = r->material()) m->SetColor(color);
}

void RimsManager::TombolRewardedRimsColor() {
    SoundManager::playClick();
    // Checked before the ad, so the player does not watch one with no valid colour to keep.
    if (!ParseHtmlColor(ColorCode)) {
        Log::Warning("[RimsManager] No colour tried yet; nothing to keep");
        return;
    }
    // The reward may run much later, so it tests that the manager still exists and reads VehicleID
    // and ColorCode at that moment, not at the tap.
    AfterRewardedAd([self = Ref<RimsManager>(this)] {
        if (!self) return;
        Prefs().SetString(PrefKeys::Indexed(PrefKeys::RimsColor, self->VehicleID), self->ColorCode);
        Show(self->RimsColorModal, false);
    });
}

void RimsManager::TombolChangeRims(int nomer) {
    RimNumber = nomer;
    Show(RimsModelModal, true);
    // An index outside the models, or a model without a mesh, leaves the wheels as they are.
    if (nomer < 0 || nomer >= static_cast<int>(meshes_.size()) || !meshes_[static_cast<std::size_t>(nomer)]) return;
    for (GameObject* rim : Rims())
        if (rim)
            if (auto* filter = rim->GetComponent<MeshFilter>()) filter->SetSharedMesh(meshes_[static_cast<std::size_t>(nomer)]);
}

void RimsManager::TombolRewardedRimsModel() {
    SoundManager::playClick();
    AfterRewardedAd([self = Ref<RimsManager>(this)] {
        if (!self) return;
        Prefs().SetInt(PrefKeys::Indexed(PrefKeys::ModelRims, self->VehicleID), self->RimNumber);
        Show(self->RimsModelModal, false);
    });
}

void RimsManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("ModelRims");
    for (const auto& t : ModelRims) in.Field("", t ? t->name : std::string());
    in.EndList();
    in.Bind("RimsPaint", this, &RimsManager::RimsPaint);
    in.Bind("TombolRewardedRimsColor", this, &RimsManager::TombolRewardedRimsColor);
    in.Bind("TombolChangeRims", this, &RimsManager::TombolChangeRims);
    in.Bind("TombolRewardedRimsModel", this, &RimsManager::TombolRewardedRimsModel);
}

void ChangeRims::Start() {
    if (!rimsManager) rimsManager = FindObjectOfType<RimsManager>(true);
    // "Rims (3)" shows 3 and tries model 2. Without a number RimsID stays -1, which disables both
    // the picture and the tap.
    auto n = NumberInName(gameObject()->name(), "Rims");
    if (!n) {
        Log::Warning("[ChangeRims] The button \"{}\" is not named Rims (n)", gameObject()->name());
        return;
    }
    RimsID = *n - 1;
    if (NoRims) NoRims->SetText(std::to_string(*n));
    if (auto* button = GetComponent<Button>()) {
        Ref<ChangeRims> self = this;
        button->onClick.AddListener([self] {
            if (self) self->TombolChangeRims();
        });
    }
}

void ChangeRims::Update() {
    // The manager reads the models when it starts, which may come after this button's start.
    if (!picture || picture->sprite() || !rimsManager || RimsID < 0) return;
    // A null mesh means another try next frame. Once the sprite is set, the guard above ends the
    // work, so the costly painting happens once.
    if (std::shared_ptr<Mesh> mesh = rimsManager->ModelMesh(RimsID))
        picture->SetSprite(PaintRimPicture(*mesh, "RimPicture" + std::to_string(RimsID + 1)));
}

void ChangeRims::TombolChangeRims() {
    if (!rimsManager || RimsID < 0) return;
    rimsManager->TombolChangeRims(RimsID);
    SoundManager::playClick();
}

void ChangeRims::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("picture", picture && picture->sprite() ? picture->sprite()->name : std::string());
    in.Bind("TombolChangeRims", this, &ChangeRims::TombolChangeRims);
}

}  // namespace kv
