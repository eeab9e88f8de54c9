#pragma once
// The interface's look in one record: colours, button pictures and label sizes. Content registers
// one as the resource "UIThemeConfig".
#include "platform/ui.h"

#include <memory>
#include <string>

namespace kv {

struct UIThemeConfig {
    Color NavbarColor{0, 0, 1, 1};                      ///< navigation-bar buttons
    std::string buttonFont;                             ///< navigation-bar labels' face (Text::font); empty: none
    float buttonFontSize = 16.0f;                       ///< navigation-bar labels, pixels
    std::shared_ptr<const Sprite> NavbarButtonImage;    ///< navigation-bar buttons
    Color MainColor{0, 0, 1, 1};                        ///< side-bar, main and arrow buttons, headers, yes
    std::shared_ptr<const Sprite> SidebarButtonImage;   ///< side-bar buttons
    std::shared_ptr<const Sprite> MainButtonImage;      ///< main buttons
    std::string headerFont;                             ///< header texts' face (Text::font); empty: none
    float headerFontSize = 24.0f;                       ///< header texts, pixels
    std::shared_ptr<const Sprite> modalButtonImage;     ///< yes and no buttons of dialogs
    Color buttonColorNo{0.5f, 0.5f, 0.5f, 1};          ///< the no button
};

}  // namespace kv
