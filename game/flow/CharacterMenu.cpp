#include "game/flow/CharacterMenu.h"

#include "game/flow/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void CharacterMenu::Start() {
    if (!isInitialized) {
        InitializedCharacter();
        isInitialized = true;
    }
    CharacterID = Prefs().GetInt(PrefKeys::CharacterID);
}

void CharacterMenu::InitializedCharacter() {
    Prefs().SetInt(PrefKeys::CharacterID, 0);
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, 0), PrefKeys::kUnlocked);
    Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, 1), PrefKeys::kUnlocked);
    for (int i = 2; i < kDrivers; ++i) Prefs().SetInt(PrefKeys::Indexed(PrefKeys::Character, i), PrefKeys::kLocked);
}

void CharacterMenu::Inspect(Inspector& inspector) {
    inspector.Field("CharacterID", CharacterID);
    inspector.Field("isInitialized", isInitialized);
}

}  // namespace kv
