#include "content/characters/Characters.h"

#include "game/flow/CharacterMenu.h"
#include "platform/engine.h"

namespace kv {

void RegisterCharacters() {
    for (int i = 0; i < CharacterMenu::kDrivers; ++i) {
        std::string name = "Character" + std::to_string(i);
        Resources::Add<Template>(CharacterMenu::kFolder, name, MakeTemplate(name, [name] {
            auto* root = GameObject::Create(name);
            GameObject::Create("Body", root->transform())->transform()->SetLocalPosition({0, 0.9f, 0});
            return root;
        }));
    }
}

}  // namespace kv
