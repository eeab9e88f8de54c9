/*
 * Paints four lists of menu buttons from one theme record. AutoDetectTheme supplies the record if
 * none is set and has to run before ApplyThemeInEditor, which hands each list to the method for
 * its kind. Those methods choose the colour and picture and leave the work to Paint; the
 * navigation bar also gets its labels styled. Each checks for the record itself, so it can be
 * called alone with other buttons.
 */
#include "game/settings/UIThemeManager.h"

namespace kv {

namespace {
Image* ImageOf(const Ref<Button>& button) { return button ? button->GetComponent<Image>() : nullptr; }

// Skips null buttons and those without an Image. A null sprite means the button keeps the picture
// it has, while the colour is still set.
void Paint(const std::vector<Ref<Button>>& buttons, Color color, const std::shared_ptr<const Sprite>& sprite) {
    for (const auto& button : buttons)
        if (Image* image = ImageOf(button)) {
            image->SetColor(color);
            if (sprite) image->SetSprite(sprite);
        }
}
}  // namespace

void UIThemeManager::Awake() { ClaimInstance(Instance, this); }

// A record that is already set wins over the resource. If loading fails, themeConfig stays null
// and the painting methods do nothing.
void UIThemeManager::AutoDetectTheme() {
    if (themeConfig) return;
    themeConfig = Resources::Load<UIThemeConfig>("UIThemeConfig");
    if (!themeConfig) Log::Warning("UIThemeConfig.asset tidak ditemukan di Resources!");
}

void UIThemeManager::ApplyThemeInEditor() {
    if (!themeConfig) return;
    ApplyNavbarButton(navbarButtons);
    ApplySidebarButton(sidebarButtons);
    ApplyMainButton(mainButtons);
    ApplyArrowButton(ArrowButtons);
}

void UIThemeManager::ApplyNavbarButton(const std::vector<Ref<Button>>& buttons) {
    if (!themeConfig) return;
    Paint(buttons, themeConfig->NavbarColor, themeConfig->NavbarButtonImage);
    for (const auto& button : buttons) {
        if (!button) continue;
        if (Text* label = button->GetComponentInChildren<Text>(true)) {
            // The size loses its fraction, so 16.5 becomes 16; an empty font name leaves the
            // label's face as it is.
            label->SetFontSize(static_cast<int>(themeConfig->buttonFontSize));
            if (!themeConfig->buttonFont.empty()) label->SetFont(themeConfig->buttonFont);
        }
    }
}

void UIThemeManager::ApplySidebarButton(const std::vector<Ref<Button>>& buttons) {
    if (themeConfig) Paint(buttons, themeConfig->MainColor, themeConfig->SidebarButtonImage);
}

void UIThemeManager::ApplyMainButton(const std::vector<Ref<Button>>& buttons) {
    if (themeConfig) Paint(buttons, themeConfig->MainColor, themeConfig->MainButtonImage);
}

void UIThemeManager::ApplyArrowButton(const std::vector<Ref<Button>>& buttons) {
    // The null sprite limits arrows to the colour, so their own pictures survive.
    if (themeConfig) Paint(buttons, themeConfig->MainColor, nullptr);
}

void UIThemeManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("themeConfig", themeConfig ? "UIThemeConfig" : "");
    for (auto [name, list] : {std::pair{"navbarButtons", &navbarButtons}, std::pair{"sidebarButtons", &sidebarButtons},
                              std::pair{"mainButtons", &mainButtons}, std::pair{"ArrowButtons", &ArrowButtons}}) {
        inspector.BeginList(name);
        for (const auto& b : *list) inspector.Field("", b);
        inspector.EndList();
    }
    inspector.Bind("AutoDetectTheme", this, &UIThemeManager::AutoDetectTheme);
    inspector.Bind("ApplyThemeInEditor", this, &UIThemeManager::ApplyThemeInEditor);
}

}  // namespace kv
