/*
 * Builds the garage's customisation screen: a set of shared managers, eight tabs stacked in a
 * panel on the right, a column of buttons on the left that switch between them, and the body-mod
 * hotspots under the truck. BuildGarage makes the managers first, then passes each tab to the
 * helper that fills it. A helper creates the widgets, points their clicks at a manager's methods
 * and stores in that manager the objects it has to fill, show or hide later. BuildModification
 * must run before the tab buttons are made, since it creates the manager that they and CustomCar
 * take from the menu.
 */
#include "content/scenes/MenuGarage.h"

#include "content/names/DisplayNames.h"
#include "content/ui/UiFactory.h"
#include "game/customisation/CustomCar.h"
#include "game/customisation/GarageFraming.h"
#include "game/customisation/HornTab.h"
#include "game/customisation/LiveryManager.h"
#include "game/customisation/LiveryReadyManager.h"
#include "game/customisation/ModButton.h"
#include "game/customisation/ModController.h"
#include "game/customisation/ModificationManager.h"
#include "game/customisation/RimsManager.h"
#include "game/customisation/VehicleMod.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/SuspensionManager.h"
#include "platform/color_picker.h"

namespace kv {

namespace {

// Lays its shown children out in rows of `columns`, top-left first, each `cell` apart: the
// lists the panels fill at run time.
class CellLayout : public Component {
public:
    // Must stay above zero, as LateUpdate divides by it; at 1 the children form a single column.
    int columns = 1;
    Vector2 cell{100, 100};
    // Runs every frame, so entries added, removed or hidden at run time close up without a call
    // for a new layout. Only children that are shown and have a RectTransform advance the counter,
    // so a hidden one leaves no gap.
    void LateUpdate() override {
        int i = 0;
        for (Transform* child : transform()->children()) {
            auto* rect = child->gameObject()->GetComponent<RectTransform>();
            if (!rect || !child->gameObject()->activeSelf()) continue;
            // Anchor and pivot both go to the top-left corner, so a position is the offset of the
            // child's own corner from the list's. That is why y is negated below: rows run
            // downwards.
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            // The remainder gives the column and whole-number division the row, so the division
            // has to happen before the cast. With 4 columns and cells of 172, the sixth shown
            // child has i = 5: column 1, row 1, position (172, -172).
            rect->SetAnchoredPosition({cell.x * static_cast<float>(i % columns), -cell.y * static_cast<float>(i / columns)});
            ++i;
        }
    }
};

// For the buttons made by Keep: those that keep or choose something, and the mod list's watch-ad
// button.
const Color kKeep{0.15f, 0.62f, 0.30f, 1.0f};
// For the remove buttons, and for the problem text of the own-livery tab.
const Color kWarn{0.85f, 0.25f, 0.20f, 1.0f};

// Colours the button after MakeButton has built it, which relies on the Image being on the
// button's own object.
Button* Keep(std::string name, Transform* parent, std::string label, Vector2 anchor, Vector2 pos, Vector2 size,
             std::function<void()> onClick) {
    auto* button = ui::MakeButton(std::move(name), parent, std::move(label), anchor, pos, size, std::move(onClick));
    button->GetComponent<Image>()->SetColor(kKeep);
    return button;
}

// The Text sits on the returned box itself, so a caller that has to change it later can fetch it
// with GetComponent<Text>, as the mod panel's title and the horn rows do.
GameObject* Caption(std::string name, Transform* parent, std::string text, Vector2 anchor, Vector2 pos, Vector2 size,
                    int fontSize = 34) {
    auto* go = ui::MakeBox(std::move(name), parent, anchor, pos, size);
    ui::AddText(go, std::move(text), fontSize, ui::palette::text);
    return go;
}

// One entry of the body-mod list: the label, then try, watch-ad, cancel and remove.
TemplatePtr ModEntryTemplate() {
    // The lambda is the recipe for one entry. Each entry carries its own ModController, so the
    // controller's fields are wired here to the widgets of that same entry.
    return MakeTemplate("ModEntry", [] {
        auto* entry = GameObject::Create("ModEntry");
        auto* rect = entry->AddComponent<RectTransform>();
        rect->SetSizeDelta({720, 100});
        ui::AddImage(entry, {0.12f, 0.15f, 0.19f, 0.95f});
        auto* controller = entry->AddComponent<ModController>();
        auto* label = ui::MakeBox("Label", entry->transform(), {0, 0.5f}, {170, 0}, {320, 90});
        controller->tryButtonText = ui::AddText(label, "", 34, ui::palette::text, TextAnchor::MiddleLeft);
        // Try, watch-ad and remove share one spot at the right edge, so they are meant to be seen
        // one at a time. Cancel has its own place and ends 10 units to their left (-220 against
        // -210). The click actions are empty here; the controller holds all four buttons.
        controller->tryButton = ui::MakeButton("TryButton", entry->transform(), "Try", {1, 0.5f}, {-110, 0}, {200, 80}, [] {});
        controller->watchAdButton = Keep("WatchAdButton", entry->transform(), "Watch ad", {1, 0.5f}, {-110, 0}, {200, 80}, [] {});
        controller->cancelButton = ui::MakeButton("CancelButton", entry->transform(), "Cancel", {1, 0.5f}, {-320, 0}, {200, 80}, [] {});
        auto* remove = ui::MakeButton("RemoveButton", entry->transform(), "Remove", {1, 0.5f}, {-110, 0}, {200, 80}, [] {});
        remove->GetComponent<Image>()->SetColor(kWarn);
        controller->removeButton = remove;
        return entry;
    });
}

// A thumbnail of 160 in the 172 cells of BuildLiveryReady leaves 12 between neighbours. The button
// has no action and the number no text yet: both are left to the code that fills the grid.
TemplatePtr LiveryThumbTemplate() {
    return MakeTemplate("LiveryThumb", [] {
        auto* cell = GameObject::Create("LiveryThumb");
        cell->AddComponent<RectTransform>()->SetSizeDelta({160, 160});
        ui::AddImage(cell, Color::white);
        cell->AddComponent<Button>();
        auto* number = ui::MakeBox("Number", cell->transform(), {0, 1}, {24, -22}, {44, 40});
        ui::AddText(number, "", 28, ui::palette::text);
        return cell;
    });
}

// Every tab stretches over the same area, so they lie on top of one another and must not show
// together. They start hidden, and CustomCar is given each one.
GameObject* Tab(const char* name, GameObject* area) {
    auto* tab = ui::MakeStretch(name, area->transform());
    tab->SetActive(false);
    return tab;
}

// Leaves its manager in the menu, where BuildGarage reads it straight after. The panel and its
// list live in the tab, but the hotspots hang from the garage, so hiding the tab does not hide
// them.
void BuildModification(GameObject* tab, GameObject* garage, MenuManager* menu, GameObject* managers) {
    // On the managers' object, which is active with the garage: its start hides the panel
    // before the player can open it.
    auto* manager = managers->AddComponent<ModificationManager>();
    auto* panel = ui::MakeStretch("ModificationPanel", tab->transform());
    manager->modificationPanel = panel;
    manager->titleText = Caption("Title", panel->transform(), "SELECT CATEGORY", {0.5f, 1}, {0, -50}, {700, 70}, 44)
                             ->GetComponent<Text>();
    auto* list = ui::MakeBox("List", panel->transform(), {0.5f, 1}, {0, -110}, {720, 500});
    // With the pivot on its top edge the list hangs from 110 below the panel's top, whatever its
    // height.
    list->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
    auto* layout = list->AddComponent<CellLayout>();
    // Columns keeps its default of 1, and entries 100 high every 112 leave 12 between them.
    layout->cell = {720, 112};
    manager->modificationParent = list->transform();
    manager->buttonPrefab = ModEntryTemplate();
    // The same lookup labels the hotspots below, so a part can read the same on its button and in
    // the panel.
    manager->partName = [](const std::string& modKey) { return ModPartDisplayName(modKey); };
    ui::MakeButton("ButtonClose", panel->transform(), "Close", {0.5f, 0}, {0, 70}, {300, 90},
                   [manager] { manager->ClosePanel(); });
    Caption("Hint", tab->transform(), "Tap a category below the truck", {0.5f, 0}, {0, 180}, {700, 50}, 28);

    // The category hotspots, below the truck: each button's grandparent names its category.
    auto* hotspots = ui::MakeBox("ModificationButton", garage->transform(), {0.5f, 0}, {-240, 150}, {780, 240});
    int i = 0;
    for (std::string_view category : VehicleMod::kAllModKeys) {
        // Four columns of 195 fill the 780 width, and rows are 60 apart. The sixth category has i
        // = 5: column 1 and row 1, so x = -292.5 + 195 = -97.5 and y = 90 - 60 = 30.
        float x = -292.5f + 195.0f * static_cast<float>(i % 4);
        float y = 90.0f - 60.0f * static_cast<float>(i / 4);
        auto* slot = ui::MakeBox(std::string(category), hotspots->transform(), {0.5f, 0.5f}, {x, y}, {185, 52});
        // This in-between object is what makes the slot the button's grandparent. Without it the
        // grandparent would be the common ModificationButton box, and the category could not be
        // read.
        auto* holder = ui::MakeStretch("Hotspot", slot->transform());
        // The player reads the part's name; the slot keeps the category the panel reads.
        auto* button = ui::MakeButton("Button", holder->transform(), ModPartDisplayName(category), {0.5f, 0.5f}, {0, 0},
                                      {185, 52}, [] {});
        // The plain search is enough because the hotspots are still active here; they are hidden
        // only after the loop.
        button->GetComponentInChildren<Text>()->SetFontSize(22);
        button->gameObject()->AddComponent<ModButton>();
        ++i;
    }
    hotspots->SetActive(false);
    manager->modificationButton = hotspots;
    menu->modificationManager = manager;
}

void BuildLiveryReady(GameObject* tab, LiveryReadyManager* ready) {
    Caption("Title", tab->transform(), "READY-MADE LIVERIES", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    auto* grid = ui::MakeBox("LiveryGrid", tab->transform(), {0.5f, 1}, {0, -100}, {680, 520});
    grid->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
    auto* layout = grid->AddComponent<CellLayout>();
    // Four cells of 172 make 688, a little over the grid's 680. The last thumbnail still fits: it
    // starts at 516 and is 160 wide, so it ends at 676.
    layout->columns = 4;
    layout->cell = {172, 172};
    ready->LiveryButtonParent = grid->transform();
    ready->LiveryButtonPrefab = LiveryThumbTemplate();
    // The manager is given this box to show and hide, and both buttons in it call back into the
    // same manager.
    auto* modal = ui::MakeBox("LiveryReadyModal", tab->transform(), {0.5f, 0}, {0, 110}, {720, 150});
    ui::AddImage(modal, {0.12f, 0.15f, 0.19f, 0.95f});
    Keep("ButtonKeep", modal->transform(), "Keep it (watch ad)", {0.5f, 0.5f}, {-170, 0}, {340, 100},
         [ready] { ready->TombolRewardedLiveryReady(); });
    ui::MakeButton("ButtonReset", modal->transform(), "Reset", {0.5f, 0.5f}, {190, 0}, {300, 100},
                   [ready] { ready->ResetLivery(); });
    modal->SetActive(false);
    ready->LiveryReadyModal = modal;
}

// Everything here goes through LiveryManager: the buttons call it, and in return it receives the
// preview image, the two outcome widgets and the modal.
void BuildLivery(GameObject* tab, LiveryManager* own) {
    Caption("Title", tab->transform(), "OWN LIVERY", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    Caption("Hint", tab->transform(), "A square PNG picture, up to 3264 pixels", {0.5f, 1}, {0, -110}, {700, 50}, 28);
    ui::MakeButton("ButtonPick", tab->transform(), "Pick a picture", {0.5f, 1}, {-180, -190}, {340, 100},
                   [own] { own->GetLivery(); });
    ui::MakeButton("ButtonReset", tab->transform(), "Reset", {0.5f, 1}, {180, -190}, {340, 100},
                   [own] { own->ResetLivery(); });
    ui::MakeButton("ButtonDownload", tab->transform(), "Get livery pictures", {0.5f, 1}, {0, -310}, {700, 100},
                   [own] { own->DownloadLivery(); });
    auto* modal = ui::MakeBox("ModalLivery", tab->transform(), {0.5f, 0}, {0, 290}, {720, 520});
    ui::AddImage(modal, {0.12f, 0.15f, 0.19f, 0.95f});
    auto* preview = ui::MakeBox("LiveryPreview", modal->transform(), {0.5f, 1}, {0, -175}, {300, 300});
    own->liveryPreview = ui::AddImage(preview, Color::white, false);
    // Shares its place with TombolBad, and both start hidden: the modal has room for either the
    // button that keeps the picture or the text that says what is wrong with it.
    auto* good = Keep("TombolGood", modal->transform(), "Keep it (watch ad)", {0.5f, 0}, {0, 110}, {400, 100},
                      [own] { own->TombolRewardedLivery(); });
    good->gameObject()->SetActive(false);
    own->tombolGood = good->gameObject();
    auto* bad = ui::MakeBox("TombolBad", modal->transform(), {0.5f, 0}, {0, 110}, {680, 100});
    own->problemText = ui::AddText(bad, "", 30, kWarn);
    bad->SetActive(false);
    own->tombolBad = bad;
    // Hides the modal and nothing more: this button neither keeps the picture nor resets it.
    ui::MakeButton("ButtonClose", modal->transform(), "Close", {1, 1}, {-90, -45}, {160, 70},
                   [modal] { modal->SetActive(false); });
    modal->SetActive(false);
    own->ModalLivery = modal;
}

void BuildSuspension(GameObject* tab, MenuManager* menu) {
    Caption("Title", tab->transform(), "SUSPENSION", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    auto* manager = tab->AddComponent<SuspensionManager>();
    // The slider member is a reference to the manager's own field, so the assignment at the end of
    // the loop fills the manager and not just this table. A new slider needs a row here and a
    // field there.
    struct Row {
        const char* name;
        const char* label;
        Ref<Slider>& slider;
        float min, max;
    } rows[] = {
        {"CamberFront", "Camber front", manager->camberFrontSlider, -10, 10},
        {"CamberRear", "Camber rear", manager->camberRearSlider, -10, 10},
        {"TravelFront", "Height front", manager->travelFrontSlider, -0.15f, 0.25f},
        {"TravelRear", "Height rear", manager->travelRearSlider, -0.15f, 0.25f},
        {"OffsetFront", "Track front", manager->offsetFrontSlider, -0.1f, 0.2f},
        {"OffsetRear", "Track rear", manager->offsetRearSlider, -0.1f, 0.2f},
    };
    // Rows step down by 100: the first is at -150 and the sixth at -650, inside the area's height
    // of 800.
    float y = -150;
    for (Row& r : rows) {
        Caption(std::string(r.name) + "Label", tab->transform(), r.label, {0, 1}, {140, y}, {240, 60}, 30);
        auto* bar = ui::MakeBox(std::string(r.name) + "Slider", tab->transform(), {0, 1}, {480, y}, {420, 50});
        ui::AddImage(bar, {0.25f, 0.27f, 0.3f, 1});
        auto* slider = bar->AddComponent<Slider>();
        auto* fill = ui::MakeStretch("Fill", bar->transform());
        // Fill and handle take no hits, so a touch on either falls through to the bar, which
        // carries the Slider.
        ui::AddImage(fill, ui::palette::button, false);
        auto* handle = ui::MakeBox("Handle", bar->transform(), {0, 0.5f}, {0, 0}, {36, 20});
        ui::AddImage(handle, ui::palette::text, false);
        slider->SetFillRect(fill->GetComponent<RectTransform>());
        slider->SetHandleRect(handle->GetComponent<RectTransform>());
        slider->SetMinValue(r.min);
        slider->SetMaxValue(r.max);
        // The range has to be in place first, and zero lies inside every row's range. For the
        // heights, -0.15 to 0.25, it sits 0.15 / 0.40 or 37.5 % along the bar. Setting it without
        // notice keeps this starting value from reaching change listeners as if the player had
        // moved the slider.
        slider->SetValueWithoutNotify(0);
        r.slider = slider;
        y -= 100;
    }
    menu->suspensionManager = manager;
}

// The two rim tabs share one RimsManager: this one gives it the model modal, BuildRimsColor the
// picker and the colour modal.
void BuildRims(GameObject* tab, RimsManager* rims) {
    Caption("Title", tab->transform(), "RIMS", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    for (int i = 0; i < 4; ++i) {
        // Names count from 1 while i counts from 0. The centres fall at -255, -85, 85 and 255,
        // even about the middle, with 20 between buttons 150 wide.
        std::string name = "Rims (" + std::to_string(i + 1) + ")";
        auto* button = ui::MakeButton(name, tab->transform(), "", {0.5f, 1}, {-255.0f + 170.0f * static_cast<float>(i), -180},
                                      {150, 150}, [] {});
        auto* change = button->gameObject()->AddComponent<ChangeRims>();
        change->rimsManager = rims;
        // The rim itself fills the button; its number sits in the corner.
        auto* picture = ui::MakeStretch("Picture", button->transform(), 8);
        change->picture = ui::AddImage(picture, Color::white, false);
        // The label was made with the button, before the picture, and would be drawn underneath
        // it. Moving it to the end of the siblings puts it on top.
        auto* label = button->transform()->Find("Text");
        if (label) {
            label->SetAsLastSibling();
            auto* rt = label->gameObject()->GetComponent<RectTransform>();
            rt->SetAnchors({0, 1}, {0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({6, -4});
            rt->SetSizeDelta({40, 36});
            label->gameObject()->GetComponent<Text>()->SetFontSize(26);
        }
        // The tab is already hidden at this point, so the search has to include inactive objects.
        change->NoRims = button->GetComponentInChildren<Text>(true);
    }
    auto* modal = ui::MakeBox("RimsModelModal", tab->transform(), {0.5f, 0}, {0, 110}, {720, 150});
    ui::AddImage(modal, {0.12f, 0.15f, 0.19f, 0.95f});
    Keep("ButtonKeep", modal->transform(), "Keep these rims (watch ad)", {0.5f, 0.5f}, {0, 0}, {480, 100},
         [rims] { rims->TombolRewardedRimsModel(); });
    modal->SetActive(false);
    rims->RimsModelModal = modal;
}

void BuildRimsColor(GameObject* tab, RimsManager* rims) {
    Caption("Title", tab->transform(), "RIM COLOUR", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    rims->colorPicker = ColorPicker::Create("ColorPicker", tab->transform(), {0.5f, 1}, {0, -330}, 400);
    auto* modal = ui::MakeBox("RimsColorModal", tab->transform(), {0.5f, 0}, {0, 110}, {720, 150});
    ui::AddImage(modal, {0.12f, 0.15f, 0.19f, 0.95f});
    Keep("ButtonKeep", modal->transform(), "Keep this colour (watch ad)", {0.5f, 0.5f}, {0, 0}, {480, 100},
         [rims] { rims->TombolRewardedRimsColor(); });
    modal->SetActive(false);
    rims->RimsColorModal = modal;
}

// The tab's title comes from BuildGarage; this adds the hint, the HornTab component and one row
// for each set.
void BuildHorn(GameObject* tab) {
    Caption("Hint", tab->transform(), "Chosen sets show on the driving screen's horn panel", {0.5f, 1}, {0, -110},
            {700, 50}, 26);
    auto* horns = tab->AddComponent<HornTab>();
    float y = -200;
    // The index ties the rows together: Play, Choose and Remove pass i to HornTab, and the entry
    // pushed at the end lands at the same i. Rows must therefore be added in the order of kSets,
    // with none skipped.
    for (int i = 0; i < static_cast<int>(std::size(HornTab::kSets)); ++i) {
        const std::string set = HornTab::kSets[i];
        auto* row = ui::MakeBox(set, tab->transform(), {0.5f, 1}, {0, y}, {720, 96});
        ui::AddImage(row, {0.12f, 0.15f, 0.19f, 0.95f});
        Caption("Name", row->transform(), HornSetDisplayName(set), {0, 0.5f}, {100, 14}, {180, 50}, 32)
            ->GetComponent<Text>()
            ->SetAlignment(TextAnchor::MiddleLeft);
        auto* state = Caption("State", row->transform(), "", {0, 0.5f}, {100, -24}, {180, 36}, 22)->GetComponent<Text>();
        state->SetAlignment(TextAnchor::MiddleLeft);
        ui::MakeButton("ButtonPlay", row->transform(), "Play", {1, 0.5f}, {-370, 0}, {140, 76}, [horns, i] { horns->TombolPlay(i); });
        // Choose and Remove take the same place. HornTab receives both objects in the row, so it
        // can show one and hide the other.
        auto* choose = Keep("ButtonChoose", row->transform(), "Choose (watch ad)", {1, 0.5f}, {-150, 0}, {270, 76},
                            [horns, i] { horns->TombolChoose(i); });
        choose->GetComponentInChildren<Text>(true)->SetFontSize(26);
        auto* remove = ui::MakeButton("ButtonRemove", row->transform(), "Remove", {1, 0.5f}, {-150, 0}, {270, 76},
                                      [horns, i] { horns->TombolRemove(i); });
        remove->GetComponent<Image>()->SetColor(kWarn);
        horns->rows.push_back({set, state, choose->gameObject(), remove->gameObject()});
        y -= 104;
    }
}

}  // namespace

// Called while the garage panel is still active; the caller hides it afterwards. On return the
// menu holds the managers for own liveries, ready liveries, rims, suspension and mods.
void BuildGarage(GameObject* garage, MenuManager* menu) {
    // The customisation screen finds the menu by this tag, as the play scene's screens do.
    menu->gameObject()->SetTag("GameController");

    // A child of the garage and not of a tab, so these managers stay active whichever tab is open.
    auto* managers = GameObject::Create("GarageManagers", garage->transform());
    auto* own = managers->AddComponent<LiveryManager>();
    auto* ready = managers->AddComponent<LiveryReadyManager>();
    auto* rims = managers->AddComponent<RimsManager>();
    menu->liveryManager = own;
    menu->liveryReadyManager = ready;
    menu->rimsManager = rims;

    // Hangs from the right edge: centred 420 in and 760 wide, it leaves a margin of 40 on that
    // side.
    auto* area = ui::MakeBox("CustomArea", garage->transform(), {1, 0.5f}, {-420, 60}, {760, 800});
    ui::AddImage(area, ui::palette::panel);
    auto* custom = GameObject::Create("CustomCar", garage->transform());
    auto* car = custom->AddComponent<CustomCar>();
    car->LiveryReady = Tab("LiveryReadyTab", area);
    car->Livery = Tab("LiveryTab", area);
    car->Suspension = Tab("SuspensionTab", area);
    car->Body = Tab("BodyTab", area);
    car->Rims = Tab("RimsTab", area);
    car->RimsColor = Tab("RimsColorTab", area);
    car->Horn = Tab("HornTab", area);
    car->Modification = Tab("ModificationTab", area);
    Caption("Title", car->Body->transform(), "BODY", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    Caption("Hint", car->Body->transform(), "The body takes the livery chosen in the livery tabs", {0.5f, 1}, {0, -120},
            {700, 50}, 28);
    Caption("Title", car->Horn->transform(), "HORN", {0.5f, 1}, {0, -50}, {700, 70}, 44);
    BuildHorn(car->Horn);

    BuildLiveryReady(car->LiveryReady, ready);
    BuildLivery(car->Livery, own);
    BuildSuspension(car->Suspension, menu);
    BuildRims(car->Rims, rims);
    BuildRimsColor(car->RimsColor, rims);
    // Has to come before the reads of menu->modificationManager below, as this call is what sets
    // it.
    BuildModification(car->Modification, garage, menu, managers);
    car->modificationButton = menu->modificationManager->modificationButton;
    car->liveryReadyManager = ready;

    struct TabButton {
        const char* name;
        const char* label;
        std::function<void()> open;
    };
    ModificationManager* mods = menu->modificationManager;
    const TabButton tabs[] = {
        {"ButtonLiveryReady", "Ready livery", [car] { car->TombolLiveryReady(); }},
        {"ButtonLivery", "Own livery", [car] { car->TombolLivery(); }},
        {"ButtonSuspension", "Suspension", [car] { car->TombolSuspension(); }},
        {"ButtonBody", "Body", [car] { car->TombolBody(); }},
        {"ButtonRims", "Rims", [car] { car->TombolRims(); }},
        {"ButtonRimsColor", "Rim colour", [car, rims] {
             // The tab is switched first and the manager called second, so the picker's tab is
             // open by the time RimsPaint runs. Mods follows the same order with its panel.
             car->TombolRimsColor();
             rims->RimsPaint();
         }},
        {"ButtonHorn", "Horn", [car] { car->TombolHorn(); }},
        {"ButtonModification", "Mods", [car, mods] {
             car->TombolModification();
             mods->OpenModificationPanel();
         }},
    };
    // Eight buttons, 84 high and 94 apart, run from -220 down to -878.
    float y = -220;
    for (const TabButton& t : tabs) {
        ui::MakeButton(t.name, custom->transform(), t.label, {0, 1}, {170, y}, {300, 84}, t.open);
        y -= 94;
    }
    // The object was created without a RectTransform. Anchored to opposite corners with no extra
    // size, it covers the garage panel, so the buttons' top-left anchor means the panel's own
    // corner.
    custom->AddComponent<RectTransform>();
    auto* rect = custom->GetComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    // The truck between the tab buttons and the panel, so that what is tried shows.
    auto* framing = garage->AddComponent<GarageFraming>();
    // Each button of the column has the same right edge, 170 + 150 = 320 from the left, so the
    // first one stands for all. It is found by name: renaming that entry in tabs means changing it
    // here too.
    framing->leftOf = custom->transform()->Find("ButtonLiveryReady")->gameObject()->GetComponent<RectTransform>();
    framing->rightOf = area->GetComponent<RectTransform>();
}

}  // namespace kv
