#pragma once
// Holds the theme record and paints the menu buttons it is given: navigation bar, side bar, main
// and arrow buttons. The painting is done while the scenes are built; at run time only the
// headers repaint themselves from Instance's record.
#include "game/settings/UIThemeConfig.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include <memory>
#include <vector>

namespace kv {

class UIThemeManager : public Component {
public:
    /// The one live instance; a later copy destroys itself.
    static inline const PerRun<Ref<UIThemeManager>> Instance;

    std::shared_ptr<const UIThemeConfig> themeConfig;
    std::vector<Ref<Button>> navbarButtons;
    std::vector<Ref<Button>> sidebarButtons;
    std::vector<Ref<Button>> mainButtons;
    std::vector<Ref<Button>> ArrowButtons;

    void Awake() override;

    /// Loads the resource "UIThemeConfig" when no record is set.
    void AutoDetectTheme();
    /// Paints the four lists from the record (nothing without one).
    void ApplyThemeInEditor();

    void ApplyNavbarButton(const std::vector<Ref<Button>>& buttons);
    void ApplySidebarButton(const std::vector<Ref<Button>>& buttons);
    void ApplyMainButton(const std::vector<Ref<Button>>& buttons);
    void ApplyArrowButton(const std::vector<Ref<Button>>& buttons);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("Instance", &UIThemeManager::Instance));
};

}  // namespace kv
