#pragma once
// One entry of the body-mod list: a variant of one category with its try, watch-ad, cancel
// and remove buttons. Locked entries can be tried on; a rewarded ad unlocks one variant per
// category and truck.
#include "platform/ui.h"

#include <string>

namespace kv {

class VehicleMod;

class ModController : public Component {
public:
    std::string modKey;    ///< the category
    int variantIndex = 0;  ///< the variant this entry stands for
    Ref<VehicleMod> vehicleMod;
    Ref<Button> tryButton, watchAdButton, removeButton, cancelButton;
    Ref<Text> tryButtonText;  ///< the entry's label
    bool isUnlocked = false;
    bool isPreviewing = false;
    std::string unlockKey;    ///< "{0}_v{1}_{2}"
    std::string selectedKey;  ///< "{0}_Selected_{1}"

    void Start() override;

    void OnTryClick();
    void OnWatchAdClick();
    void OnRemoveClick();
    void OnCancelClick();
    /// Also the reward of the ad.
    void UnlockVariant();
    void ResetOtherControllers(bool fullReset);
    void UpdateButtonState();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("modKey", &ModController::modKey),
        InspectField("variantIndex", &ModController::variantIndex),
        InspectField("vehicleMod", &ModController::vehicleMod),
        InspectField("tryButton", &ModController::tryButton),
        InspectField("watchAdButton", &ModController::watchAdButton),
        InspectField("removeButton", &ModController::removeButton),
        InspectField("cancelButton", &ModController::cancelButton),
        InspectField("tryButtonText", &ModController::tryButtonText),
        InspectField("isUnlocked", &ModController::isUnlocked),
        InspectField("isPreviewing", &ModController::isPreviewing),
        InspectField("unlockKey", &ModController::unlockKey),
        InspectField("selectedKey", &ModController::selectedKey));
};

}  // namespace kv
