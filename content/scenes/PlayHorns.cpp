#include "content/scenes/PlayHorns.h"

#include "content/scenes/PlayHud.h"
#include "content/ui/UiFactory.h"
#include "game/horns/BasuriControl.h"
#include "game/vehicle/ButtonManager.h"

namespace kv {

namespace {

constexpr float kRowHeight = 70.0f;
constexpr Vector2 kButton{92, 60};

GameObject* MakeRow(const char* name, const char* label, Transform* panel, int line, float x = 0.0f,
                    float width = 460.0f) {
    auto* row = ui::MakeBox(name, panel, {0, 1}, {x + width / 2, -40.0f - kRowHeight * static_cast<float>(line)},
                            {width, kRowHeight - 6});
    // An empty label leaves the row bare; null is not allowed, as the first character is read.
    if (label[0]) {
        // Spans 12 to 140, ending where the first numbered button begins.
        auto* text = ui::MakeBox("Label", row->transform(), {0, 0.5f}, {76, 0}, {128, kRowHeight - 6});
        ui::AddText(text, label, 28, ui::palette::text, TextAnchor::MiddleLeft);
    }
    return row;
}

// Three numbered buttons (from 1) calling `press`.
void NumberedButtons(GameObject* row, const char* prefix, int count, void (BasuriControl::*press)(int),
                     BasuriControl* control) {
    // Centres fall at 186, 286 and 386, so the third button ends at 432 in a row 460 wide; a
    // fourth would run past the edge.
    for (int n = 1; n <= count; ++n)
        ui::MakeButton(std::string("Button") + std::to_string(n), row->transform(), std::string(prefix) + std::to_string(n),
                       {0, 0.5f}, {140.0f + kButton.x / 2 + static_cast<float>(n - 1) * (kButton.x + 8), 0}, kButton,
                       [control, press, n] { (control->*press)(n); });
}

// The panel as tall as the rows its truck has unlocked, stacked from its top, so that a truck
// with one set keeps the road ahead clear; no backing at all with none.
class HornPanelFit final : public Component {
public:
    std::vector<Ref<GameObject>> lines;   ///< the full rows, top down
    std::vector<Ref<GameObject>> virals;  ///< the viral horns, side by side on one line
    float top = -140.0f;                  ///< the panel's top edge below the canvas top

    void LateUpdate() override {
        int line = 0;
        auto place = [](GameObject* row, float x, int at) {
            row->GetComponent<RectTransform>()->SetAnchoredPosition({x, -40.0f - kRowHeight * static_cast<float>(at)});
        };
        for (const Ref<GameObject>& row : lines)
            if (row && row->activeSelf()) place(row.get(), 230.0f, line++);
        float x = 10.0f + 145.0f / 2;
        bool any = false;
        for (const Ref<GameObject>& row : virals)
            if (row && row->activeSelf()) {
                place(row.get(), x, line);
                x += 150.0f;
                any = true;
            }
        line += any ? 1 : 0;
        const float height = line > 0 ? 10.0f + kRowHeight * static_cast<float>(line) : 0.0f;
        auto* rt = GetComponent<RectTransform>();
        rt->SetSizeDelta({rt->sizeDelta().x, height});
        rt->SetAnchoredPosition({rt->anchoredPosition().x, top - height / 2});
        if (auto* image = GetComponent<Image>()) image->SetEnabled(line > 0);
    }
};

}  // namespace

void BuildHornPanel(GameObject* drivingPanel, ButtonManager* buttons) {
    // Top centre: the lamp row, the door buttons and the wheel fill the left side.
    auto* panel = ui::MakeBox("PanelBasuri", drivingPanel->transform(), {0.5f, 1}, {0, -300}, {480, 320});
    ui::AddImage(panel, ui::palette::panel, false);
    auto* control = panel->AddComponent<BasuriControl>();

    // As many buttons as the generated folders hold clips; a missing clip's button does nothing.
    auto* sirene = MakeRow("Sirene", "Sirene", panel->transform(), 0);
    NumberedButtons(sirene, "S", 3, &BasuriControl::TombolSirene, control);
    auto* v3 = MakeRow("TeloletV3", "V3", panel->transform(), 1);
    NumberedButtons(v3, "A", 3, &BasuriControl::TombolTeloletV3, control);
    auto* v4 = MakeRow("TeloletV4", "V4", panel->transform(), 2);
    NumberedButtons(v4, "B", 3, &BasuriControl::TombolTeloletV4, control);
    control->Sirene = sirene;
    control->TeloletV3 = v3;
    control->TeloletV4 = v4;

    const std::pair<const char*, void (BasuriControl::*)()> virals[] = {
        {"TeloletViral1", &BasuriControl::TombolTeloletViral1},
        {"TeloletViral2", &BasuriControl::TombolTeloletViral2},
        {"TeloletViral3", &BasuriControl::TombolTeloletViral3},
    };
    Ref<GameObject>* viralRows[] = {&control->TeloletViral1, &control->TeloletViral2, &control->TeloletViral3};
    for (int i = 0; i < 3; ++i) {
        auto [name, press] = virals[i];
        auto* row = MakeRow(name, "", panel->transform(), 3, 10.0f + 150.0f * static_cast<float>(i), 145.0f);
        ui::MakeButton("Button", row->transform(), "Viral " + std::to_string(i + 1), {0.5f, 0.5f}, {0, 0},
                       {140, kButton.y}, [control, press] { (control->*press)(); });
        *viralRows[i] = row;
    }

    auto* fit = panel->AddComponent<HornPanelFit>();
    fit->lines = {sirene, v3, v4};
    fit->virals = {control->TeloletViral1, control->TeloletViral2, control->TeloletViral3};

    // The lamp set's plain horn, which the B key and the left shoulder press.
    if (!drivingPanel->transform()->Find("ButtonBel"))
        DressKey(ui::MakeButton("ButtonBel", drivingPanel->transform(), "Horn", {1, 0}, {-330, 325}, {180, 90},
                                [buttons] { buttons->TombolBel(); })
                     ->gameObject());
}

}  // namespace kv
