#include "content/characters/Characters.h"

#include "content/characters/CharacterFigure.h"
#include "content/characters/DriverAnimator.h"
#include "game/character/DisableAnimator.h"
#include "game/flow/CharacterMenu.h"
#include "platform/animation.h"
#include "platform/engine.h"

namespace kv {

void RegisterCharacters() {
    for (int i = 0; i < CharacterMenu::kDrivers; ++i) {
        std::string name = "Character" + std::to_string(i);
        Resources::Add<Template>(CharacterMenu::kFolder, name, MakeTemplate(name, [name, i] {
            auto* root = GameObject::Create(name);
            BuildCharacterFigure(i, root->transform());
            // The model's own animator, for the menu's display; the play scene's driver brings its own.
            root->AddComponent<Animator>()->controller = DriverAnimatorController();
            root->AddComponent<DisableAnimator>();
            return root;
        }));
    }
}

}  // namespace kv
