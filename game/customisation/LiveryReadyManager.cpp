/*
 * Builds a grid of buttons from the loaded designs, previews a tapped one on the truck and stores
 * the choice once an ad has been rewarded. A preview changes only materials and isPreviewing; the
 * preferences keep the last kept choice, and that is what ResetLiveryPreview paints again to undo
 * it. The own livery and the ready-made one sit under separate keys, and keeping a ready-made one
 * deletes the other. Hand-placed buttons take their number from their object name and lead into
 * the same preview call as the generated ones.
 */
#include "game/customisation/LiveryReadyManager.h"

#include "game/common/Visibility.h"
#include "game/common/PrefKeys.h"
#include "game/customisation/Reward.h"
#include "game/customisation/LiveryImage.h"
#include "game/settings/SoundManager.h"
#include "platform/prefs.h"

#include <charconv>
#include <filesystem>

namespace kv {

// The designs must be loaded first, since the buttons are built from that list.
void LiveryReadyManager::Start() {
    DesignLivery = Resources::LoadAll<Texture2D>("Livery");
    GenerateLiveryButtons();
}

void LiveryReadyManager::GenerateLiveryButtons() {
    if (LiveryButtonParent) {
        // The old thumbnails are removed first, so calling this again does not double the grid.
        // The loop walks its own copy of the child list, not the parent's list, while children are
        // being destroyed.
        std::vector<Transform*> old = LiveryButtonParent->children();
        for (Transform* child : old) Destroy(child->gameObject());
    }
    if (DesignLivery.empty()) {
        Log::Warning("⚠️ Tidak ada texture di Resources/Livery/");
        return;
    }
    if (!LiveryButtonPrefab) return;
    Ref<LiveryReadyManager> self = this;
    // Names and labels count from 1, the index from 0: the first cell is "Livery_1", shows 1 and
    // passes 0 to TombolChangeLivery.
    for (std::size_t i = 0; i < DesignLivery.size(); ++i) {
        GameObject* cell = Instantiate(*LiveryButtonPrefab, LiveryButtonParent.get());
        cell->SetName("Livery_" + std::to_string(i + 1));
        if (auto* image = cell->GetComponentInChildren<Image>(true))
            image->SetSprite(std::make_shared<Sprite>(Sprite{DesignLivery[i]->name, DesignLivery[i], {}}));
        if (auto* text = cell->GetComponentInChildren<Text>(true)) text->SetText(std::to_string(i + 1));
        int nomer = static_cast<int>(i);
        if (auto* button = cell->GetComponentInChildren<Button>(true))
            button->onClick.AddListener([self, nomer] {
                if (!self) return;
                self->TombolChangeLivery(nomer);
                Show(self->LiveryReadyModal, true);
                SoundManager::playClick();
            });
    }
}

// Takes the 0-based index into DesignLivery; with 5 designs, 0 to 4 are accepted and 5 is refused
// before any state changes. Stores no preference, so the choice can still be undone.
void LiveryReadyManager::TombolChangeLivery(int nomer) {
    if (nomer < 0 || nomer >= static_cast<int>(DesignLivery.size())) {
        Log::Warning("[LiveryReadyManager] There is no ready-made livery {}", nomer);
        return;
    }
    LiveryNumber = nomer;
    Show(LiveryReadyModal, true);
    // The list holds const textures and the cast only satisfies the setter. The same texture also
    // serves the thumbnail, so it must not be modified through the material.
    if (Material* body = models.Body(VehicleID))
        body->SetMainTexture(std::const_pointer_cast<Texture2D>(DesignLivery[static_cast<std::size_t>(nomer)]));
    // A ready-made livery covers the body alone, so glass painted by an own livery has to return
    // to the template.
    ResetGlassLivery();
    isPreviewing = true;
}

void LiveryReadyManager::TombolRewardedLiveryReady() {
    SoundManager::playClick();
    AfterRewardedAd([self = Ref<LiveryReadyManager>(this)] {
        if (!self) return;
        // Kept: the own livery gives way only now, so a cancelled ad loses nothing.
        Prefs().SetInt(PrefKeys::Indexed(PrefKeys::LiveryReady, self->VehicleID), self->LiveryNumber);
        // isPreviewing stays set after this; the next ResetLiveryPreview then finds the new key
        // and paints the same design again.
        Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::Livery, self->VehicleID));
        Show(self->LiveryReadyModal, false);
    });
}

void LiveryReadyManager::ResetLivery() {
    models.ResetToDefault(VehicleID);
    Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::Livery, VehicleID));
    Prefs().DeleteKey(PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID));
    SoundManager::playClick();
}

// Repaints only. Unlike ResetLivery it leaves the preferences alone, so the kept choice survives.
void LiveryReadyManager::ResetToDefault() { models.ResetToDefault(VehicleID); }

void LiveryReadyManager::ResetGlassLivery() {
    if (Material* glass = models.Glass(VehicleID)) glass->SetMainTexture(models.TemplateLivery(VehicleID));
}

// Repaints from the preferences in a fixed order: the own livery if its key exists, else the
// ready-made one, else the template. Does nothing without a preview.
void LiveryReadyManager::ResetLiveryPreview() {
    if (!isPreviewing) return;
    std::string customKey = PrefKeys::Indexed(PrefKeys::Livery, VehicleID);
    std::string readyKey = PrefKeys::Indexed(PrefKeys::LiveryReady, VehicleID);
    // The default of -1 fails the range test below, so a missing entry is never taken for design
    // 0.
    int ready = Prefs().GetInt(readyKey, -1);
    if (Prefs().HasKey(customKey)) {
        std::string path = Prefs().GetString(customKey);
        std::error_code ec;
        // With the error code this overload does not throw; a failed lookup counts as a missing
        // file and ends in the template.
        if (std::filesystem::exists(path, ec)) {
            // The pick rules are left out because this is a kept file, not a new choice.
            LiveryPicture picture = ReadLiveryPicture(path, /*pickRules=*/false);
            if (picture.texture) {
                picture.texture->Apply();
                if (Material* body = models.Body(VehicleID)) body->SetMainTexture(picture.texture);
                if (Material* glass = models.Glass(VehicleID)) glass->SetMainTexture(picture.texture);
            }
        } else {
            Log::Warning("Custom livery file not found, fallback to default.");
            ResetToDefault();
        }
    } else if (Prefs().HasKey(readyKey) && ready >= 0 && ready < static_cast<int>(DesignLivery.size())) {
        // The stored index was tested against the present list, so a stored 7 with only 5 designs
        // falls through to the template.
        if (Material* body = models.Body(VehicleID))
            body->SetMainTexture(std::const_pointer_cast<Texture2D>(DesignLivery[static_cast<std::size_t>(ready)]));
        ResetGlassLivery();
    } else {
        ResetToDefault();
    }
    isPreviewing = false;
}

void LiveryReadyManager::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("DesignLivery");
    for (const auto& t : DesignLivery) in.Field("", t ? t->name : std::string());
    in.EndList();
    in.Bind("TombolChangeLivery", this, &LiveryReadyManager::TombolChangeLivery);
    in.Bind("TombolRewardedLiveryReady", this, &LiveryReadyManager::TombolRewardedLiveryReady);
    in.Bind("ResetLivery", this, &LiveryReadyManager::ResetLivery);
    in.Bind("ResetLiveryPreview", this, &LiveryReadyManager::ResetLiveryPreview);
}

// Removes each piece wherever it occurs, then demands that the whole rest is an integer. "Livery
// (3)" becomes " (3)", "(3)", "3)" and "3"; "Livery (3)b" leaves "3b" and gives nothing. An empty
// word is skipped, because find would match it forever without shortening the name.
std::optional<int> NumberInName(std::string name, std::string_view word) {
    for (std::string_view cut : {word, std::string_view(" "), std::string_view("("), std::string_view(")")})
        for (std::size_t at; !cut.empty() && (at = name.find(cut)) != std::string::npos;) name.erase(at, cut.size());
    int n = 0;
    auto [ptr, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (name.empty() || err != std::errc() || ptr != name.data() + name.size()) return std::nullopt;
    return n;
}

// "Livery (3)" gives the label 3 and LiveryID 2. A name without a number returns early, leaving
// LiveryID at -1 and no click listener added here.
void ChangeLivery::Start() {
    if (!liveryReadyManager) liveryReadyManager = FindObjectOfType<LiveryReadyManager>(true);
    auto n = NumberInName(gameObject()->name(), "Livery");
    if (!n) {
        Log::Warning("[ChangeLivery] The button \"{}\" is not named Livery (n)", gameObject()->name());
        return;
    }
    LiveryID = *n - 1;
    if (LiveryIDText) LiveryIDText->SetText(std::to_string(*n));
    if (auto* button = GetComponent<Button>()) {
        Ref<ChangeLivery> self = this;
        button->onClick.AddListener([self] {
            if (self) self->TombolChangeLivery();
        });
    }
}

void ChangeLivery::TombolChangeLivery() {
    // A negative LiveryID means the name held no usable number, for instance "Livery (0)"; the
    // upper bound is tested by the manager.
    if (!liveryReadyManager || LiveryID < 0) return;
    liveryReadyManager->TombolChangeLivery(LiveryID);
    if (liveryReadyManager->LiveryReadyModal) liveryReadyManager->LiveryReadyModal->SetActive(true);
    SoundManager::playClick();
}

void ChangeLivery::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("TombolChangeLivery", this, &ChangeLivery::TombolChangeLivery);
}

}  // namespace kv
