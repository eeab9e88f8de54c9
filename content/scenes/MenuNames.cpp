#include "content/scenes/MenuNames.h"

#include "content/names/DisplayNames.h"
#include "content/ui/UiFactory.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/MenuManager.h"

namespace kv {

namespace {

const Color kPlate{0.05f, 0.06f, 0.08f, 0.78f};

/// The template at `index`, or null when the index is outside the list.
const Template* At(const std::vector<TemplatePtr>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

/// Names `shown` on the label when it differs from the one named last (`last`).
void Show(Text* label, const Template* shown, const Template*& last, std::string (*displayName)(std::string_view)) {
    if (!label || shown == last) return;
    last = shown;
    label->SetText(shown ? displayName(shown->name) : std::string());
}

/// A dark plate with the name on it, `y` from the panel's top (below 0) or foot (above); `indent`
/// leaves room on the plate's left.
Text* NamePlate(GameObject* panel, const char* name, float y, float width, float indent) {
    const Vector2 anchor{0.5f, y < 0 ? 1.0f : 0.0f};
    auto* plate = ui::MakeBox(std::string(name) + "Plate", panel->transform(), anchor, {0, y}, {width, 90});
    ui::AddImage(plate, kPlate, /*takesHits=*/false);
    auto* label = ui::MakeBox(name, panel->transform(), anchor, {indent / 2, y}, {width - indent - 40, 90});
    return ui::AddText(label, "", 46, ui::palette::text);
}

void RefreshAfterClick(GameObject* button, MenuNames* names) {
    if (Button* b = button ? button->GetComponent<Button>() : nullptr)
        b->onClick.AddListener([names] { names->Refresh(); });
}

}  // namespace

void MenuNames::Refresh() {
    if (menu) Show(TruckName, At(menu->vehicles, menu->VehicleID), truckNamed_, &TruckDisplayName);
    if (drivers) Show(DriverName, At(drivers->characters, drivers->CharacterID), driverNamed_, &DriverDisplayName);
}

void MenuNames::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("Refresh", this, &MenuNames::Refresh);
}

void BuildMenuNames(MenuManager* menu, CharacterMenu* drivers, GameObject* home, GameObject* driverPanel) {
    auto* names = menu->gameObject()->AddComponent<MenuNames>();
    names->menu = menu;
    names->drivers = drivers;
    // The truck's name under the title, where the truck's roof leaves room; the driver's below
    // the figure, above its select button.
    names->TruckName = NamePlate(home, "TruckName", -210, 640, 100);
    names->DriverName = NamePlate(driverPanel, "DriverName", 255, 420, 0);
    // The truck's index sits on the left of its plate, drawn over it.
    if (menu->CarNumber) {
        Transform* plate = home->transform()->Find("TruckNamePlate");
        plate->SetSiblingIndex(menu->CarNumber->transform()->GetSiblingIndex());
    }
    // A tap reads the new name at once; the frame's refresh covers every other way of browsing.
    for (GameObject* button : {menu->PrefButton.get(), menu->NextButton.get(), drivers->PrefButton.get(),
                               drivers->NextButton.get()})
        RefreshAfterClick(button, names);
}

}  // namespace kv
