/*
 * Copies colours, font and button picture from the record held by UIThemeManager::Instance to a
 * dialog's header and buttons. Instance is claimed in the manager's Awake and read here in Start;
 * ApplyTheme can be run again after the record changes.
 */
#include "game/settings/UIHeader.h"

#include "game/settings/UIThemeManager.h"

namespace kv {

namespace {
void PaintButton(const Ref<Button>& button, Color color, const std::shared_ptr<const Sprite>& sprite) {
    if (!button) return;
    if (Image* image = button->GetComponent<Image>()) {
        image->SetColor(color);
        // A null sprite is passed on too, unlike in UIThemeManager's Paint, which skips it.
        image->SetSprite(sprite);
    }
}
}  // namespace

void UIHeader::Start() { ApplyTheme(); }

void UIHeader::ApplyTheme() {
    UIThemeManager* manager = UIThemeManager::Instance.get();
    if (!manager || !manager->themeConfig) return;
    const UIThemeConfig& theme = *manager->themeConfig;
    if (headerImage) headerImage->SetColor(theme.MainColor);
    if (headerText) {
        // The fraction is cut off, so 24.9 becomes 24.
        headerText->SetFontSize(static_cast<int>(theme.headerFontSize));
        if (!theme.headerFont.empty()) headerText->SetFont(theme.headerFont);
    }
    PaintButton(buttonYes, theme.MainColor, theme.modalButtonImage);
    PaintButton(buttonNo, theme.buttonColorNo, theme.modalButtonImage);
}

void UIHeader::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("ApplyTheme", this, &UIHeader::ApplyTheme);
}

}  // namespace kv
