/*
 * Drives the driver panel: one model stands at the spawn point, and CharacterID tells which
 * template it was made from. Start loads the templates and shows the stored choice; browsing
 * destroys the old model, moves the index and builds the next one. A browsed index stays in memory
 * until SelectCharacter stores it, while NoSelectCharacter goes back to the stored one. Browsing
 * and reverting also copy the index to the menu manager, whose rewarded unlock works on that copy.
 */
#include "game/flow/CharacterMenu.h"

#include "game/flow/MenuManager.h"
#include "game/common/PrefKeys.h"
#include "game/settings/SoundManager.h"
#include "platform/prefs.h"

namespace kv {

void CharacterMenu::Start() {
    // This step writes the same CharacterID key that is read below, so it has to come first.
    if (!isInitialized) {
        InitializedCharacter();
        isInitialized = true;
    }
    characters = Resources::LoadAll<Template>(kFolder);
    CharacterID = Prefs().GetInt(PrefKeys::CharacterID);
    // ShowCharacter may put CharacterID back to 0, so both button updates follow it and use the
    // corrected index.
    ShowCharacter();
    SetButtons();
    SetBrowseButtons(PrefButton, NextButton, CharacterID, static_cast<int>(characters.size()));
}

void CharacterMenu::InitializedCharacter() {
    Prefs().SetInt(PrefKeys::CharacterID, 0);
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, 0), PrefKeys::kUnlocked);
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, 1), PrefKeys::kUnlocked);
    for (int i = 2; i < kDrivers; ++i) Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, i), PrefKeys::kLocked);
}

void CharacterMenu::ShowCharacter() {
    // With 16 templates a stored 16 fails this check and becomes 0. An empty list also gives 0,
    // without a warning, and the check below then returns before the list is indexed.
    if (CharacterID < 0 || CharacterID >= static_cast<int>(characters.size())) {
        if (!characters.empty())
            Log::Warning("[CharacterMenu] Stored CharacterID {} is outside the {} drivers; driver 0 is shown",
                         CharacterID, characters.size());
        CharacterID = 0;
    }
    if (characters.empty() || !characters[static_cast<std::size_t>(CharacterID)]) return;
    Vector3 pos = SpawnPointCharacter ? SpawnPointCharacter->position() : Vector3::zero;
    Quaternion rot = SpawnPointCharacter ? SpawnPointCharacter->rotation() : Quaternion::identity;
    character = Instantiate(*characters[static_cast<std::size_t>(CharacterID)], pos, rot);
}

void CharacterMenu::SetButtons() {
    SetOwnedButtons(SelectButton, BuyButton,
                    PrefKeys::IsUnlocked(Prefs().GetInt(PrefKeys::Indexed(PrefKeys::Character, CharacterID))));
}

void CharacterMenu::Click() { SoundManager::playClick(); }

void CharacterMenu::NextCharacter() {
    // The cast comes before the subtraction, so an empty list gives a bound of -1 and no step;
    // unsigned arithmetic would wrap to a huge bound.
    if (CharacterID < static_cast<int>(characters.size()) - 1) {
        if (character) Destroy(character.get());
        ++CharacterID;
        ShowCharacter();
        if (menuManager) menuManager->CharacterID = CharacterID;
        Click();
        SetButtons();
    }
    SetBrowseButtons(PrefButton, NextButton, CharacterID, static_cast<int>(characters.size()));
}

void CharacterMenu::PrevCharacter() {
    if (CharacterID > 0) {
        // Destroyed before ShowCharacter runs, because that call overwrites the reference to the
        // old model.
        if (character) Destroy(character.get());
        --CharacterID;
        ShowCharacter();
        if (menuManager) menuManager->CharacterID = CharacterID;
        Click();
        SetButtons();
    }
    SetBrowseButtons(PrefButton, NextButton, CharacterID, static_cast<int>(characters.size()));
}

void CharacterMenu::SelectCharacter() {
    Prefs().SetInt(PrefKeys::CharacterID, CharacterID);
    if (menuManager) menuManager->TombolHome();
}

void CharacterMenu::NoSelectCharacter() {
    if (character) Destroy(character.get());
    CharacterID = Prefs().GetInt(PrefKeys::CharacterID);
    ShowCharacter();
    if (menuManager) menuManager->CharacterID = CharacterID;
    SetButtons();
    SetBrowseButtons(PrefButton, NextButton, CharacterID, static_cast<int>(characters.size()));
}

void CharacterMenu::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("characters");
    // A missing template is listed with a blank name, so list positions still match driver
    // indices.
    for (const auto& c : characters) inspector.Field("", c ? c->name : std::string());
    inspector.EndList();
    inspector.Bind("NextCharacter", this, &CharacterMenu::NextCharacter);
    inspector.Bind("PrevCharacter", this, &CharacterMenu::PrevCharacter);
    inspector.Bind("SelectCharacter", this, &CharacterMenu::SelectCharacter);
    inspector.Bind("NoSelectCharacter", this, &CharacterMenu::NoSelectCharacter);
}

}  // namespace kv
