/*
 * Lets the player hear horn sets and keep them per truck model, with the preference store as the
 * only record of what is chosen. Opening the tab fetches the truck index and horn sets, then draws
 * the rows. Choosing and removing change the stored key and redraw from it, so the buttons follow
 * the store and not a second copy of the state.
 */
#include "game/customisation/HornTab.h"

#include "game/common/PrefKeys.h"
#include "game/customisation/Reward.h"
#include "game/flow/MenuManager.h"
#include "game/horns/BasuriControl.h"
#include "game/horns/TeloletManager.h"
#include "game/settings/SoundManager.h"
#include "platform/prefs.h"

namespace kv {

void HornTab::OnEnable() {
    if (GameObject* controller = GameObject::FindWithTag("GameController"))
        if (auto* menu = controller->GetComponent<MenuManager>()) {
            VehicleID = menu->VehicleID;
            if (menu->Player) horns = menu->Player->GetComponent<TeloletManager>();
        }
    // Falls back to a horn manager found in the scene when the menu gives no truck or the truck
    // has none.
    if (!horns) horns = FindObjectOfType<TeloletManager>();
    Refresh();
}

void HornTab::TombolPlay(int row) {
    if (!Valid(row) || !horns) return;
    Row& r = rows[static_cast<std::size_t>(row)];
    // `n` is the count before this press, so the first press plays clip 0. With three clips the
    // fourth press has n = 3, and 3 % 3 starts over at clip 0.
    const int n = r.played++;
    const std::string& set = r.set;
    auto pick = [n](const std::vector<AudioClipPtr>& clips) {
        return clips.empty() ? AudioClipPtr{} : clips[static_cast<std::size_t>(n) % clips.size()];
    };
    AudioClipPtr clip = set == "Sirene"          ? pick(horns->sirene)
                        : set == "TeloletV3"     ? pick(horns->teloletV3)
                        : set == "TeloletV4"     ? pick(horns->teloletV4)
                        : set == "TeloletViral1" ? horns->TeloletViral1
                        : set == "TeloletViral2" ? horns->TeloletViral2
                        : set == "TeloletViral3" ? horns->TeloletViral3
                                                 : AudioClipPtr{};
    if (!clip) {
        Log::Info("[HornTab] No sound of {} here yet", set);
        return;
    }
    // Only on the display truck: the menu is never in a room.
    horns->PlayClip(clip);
}

void HornTab::TombolChoose(int row) {
    if (!Valid(row)) return;
    SoundManager::playClick();
    // The ad's callback may run after this tab is gone. The unlock is still stored then, and only
    // the redraw is skipped.
    Ref<HornTab> self = this;
    // Built before the ad, so the unlock goes to the truck shown at the press even if `VehicleID`
    // changes meanwhile.
    const std::string key = BasuriControl::UnlockKey(rows[static_cast<std::size_t>(row)].set, VehicleID);
    AfterRewardedAd([self, key] {
        Prefs().SetInt(key, PrefKeys::kUnlocked);
        if (!Prefs().Flush()) Log::Warning("[HornTab] The unlock {} could not be flushed to disk", key);
        Log::Info("[HornTab] Unlocked {}", key);
        if (self) self->Refresh();
    });
}

void HornTab::TombolRemove(int row) {
    if (!Valid(row)) return;
    SoundManager::playClick();
    // Removing gives up the unlock itself, so choosing the set again takes another rewarded ad.
    Prefs().DeleteKey(BasuriControl::UnlockKey(rows[static_cast<std::size_t>(row)].set, VehicleID));
    Refresh();
}

bool HornTab::IsChosen(int row) const {
    // The range check comes first and short-circuits, so a bad row is never used as an index.
    return Valid(row) &&
           PrefKeys::IsUnlocked(Prefs().GetInt(BasuriControl::UnlockKey(rows[static_cast<std::size_t>(row)].set, VehicleID)));
}

void HornTab::Refresh() {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        Row& r = rows[static_cast<std::size_t>(i)];
        const bool chosen = IsChosen(i);
        if (r.state) r.state->SetText(chosen ? "On the horn panel" : "Not chosen");
        if (r.chooseButton) r.chooseButton->SetActive(!chosen);
        if (r.removeButton) r.removeButton->SetActive(chosen);
    }
}

void HornTab::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.BeginList("chosen");
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (IsChosen(i)) in.Field("", rows[static_cast<std::size_t>(i)].set);
    in.EndList();
    in.Bind("TombolPlay", this, &HornTab::TombolPlay);
    in.Bind("TombolChoose", this, &HornTab::TombolChoose);
    in.Bind("TombolRemove", this, &HornTab::TombolRemove);
}

}  // namespace kv
