#include "content/characters/Characters.h"

#include "content/characters/CharacterFigure.h"
#include "game/character/DisableAnimator.h"
#include "game/flow/CharacterMenu.h"
#include "platform/engine.h"

namespace kv {

void RegisterCharacters() {
    for (int i = 0; i < CharacterMenu::kDrivers; ++i) {
        std::string name = "Character" + std::to_string(i);
        Resources::Add<Template>(CharacterMenu::kFolder, name, MakeTemplate(name, [name, i] {
            auto* root = GameObject::Create(name);
            BuildCharacterFigure(i, root->transform());
            // Its own animator moves it in the menu; in play the driver character's does.
            root->AddComponent<Animator>();
            root->AddComponent<DisableAnimator>();
            return root;
        }));
    }
}

}  // namespace kv
