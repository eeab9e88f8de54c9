#pragma once
// The driver panel: the first-run driver step, browsing the drivers of the resource folder
// "Character", selecting one and reverting to the stored choice.
#include "platform/engine.h"

#include <vector>

namespace kv {

class MenuManager;

class CharacterMenu : public Component {
public:
    Ref<MenuManager> menuManager;
    Ref<GameObject> character;              ///< the driver shown
    Ref<Transform> SpawnPointCharacter;
    std::vector<TemplatePtr> characters;    ///< driver templates in driver-index order
    int CharacterID = 0;                    ///< index of the driver shown
    Ref<GameObject> PrefButton, NextButton, SelectButton, BuyButton;
    static inline const PerRun<bool> isInitialized{false};  ///< first-run step done in this run
    static constexpr int kDrivers = 16;
    static constexpr const char* kFolder = "Character";

    void Start() override;

    /// First run of the process: driver 0 selected, drivers 0 and 1 unlocked, 2 to 15 locked.
    void InitializedCharacter();

    void NextCharacter();
    void PrevCharacter();
    void SelectCharacter();
    void NoSelectCharacter();

    void Inspect(Inspector& inspector) override;

private:
    void ShowCharacter();
    void SetButtons();
    void Click();

    static constexpr auto inspected = InspectList(
        InspectField("menuManager", &CharacterMenu::menuManager),
        InspectField("character", &CharacterMenu::character),
        InspectField("SpawnPointCharacter", &CharacterMenu::SpawnPointCharacter),
        InspectField("CharacterID", &CharacterMenu::CharacterID),
        InspectField("PrefButton", &CharacterMenu::PrefButton),
        InspectField("NextButton", &CharacterMenu::NextButton),
        InspectField("SelectButton", &CharacterMenu::SelectButton),
        InspectField("BuyButton", &CharacterMenu::BuyButton),
        InspectField("isInitialized", &CharacterMenu::isInitialized));
};

}  // namespace kv
