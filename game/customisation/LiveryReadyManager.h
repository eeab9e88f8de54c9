#pragma once
// The ready-made livery panel: a grid of thumbnails of "Livery/"; a tapped livery shows on
// the body at once and is kept after a rewarded ad; a tab change undoes an unkept preview.
#include "game/customisation/LiveryModels.h"
#include "platform/ui.h"

namespace kv {

class LiveryReadyManager : public Component {
public:
    int VehicleID = 0;
    Ref<GameObject> LiveryReadyModal;  ///< the ready-made dialog
    TemplatePtr LiveryButtonPrefab;    ///< one thumbnail button
    Ref<Transform> LiveryButtonParent; ///< holds the thumbnails
    std::vector<std::shared_ptr<const Texture2D>> DesignLivery;
    int LiveryNumber = 0;  ///< the livery being previewed
    LiveryModels models;   ///< vehicleBody, vehicleGlass, vehicleLivery
    bool isPreviewing = false;

    void Start() override;
    void GenerateLiveryButtons();
    void TombolChangeLivery(int nomer);
    void TombolRewardedLiveryReady();
    void ResetLivery();
    void ResetToDefault();
    void ResetGlassLivery();
    void ResetLiveryPreview();

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &LiveryReadyManager::VehicleID),
        InspectField("LiveryReadyModal", &LiveryReadyManager::LiveryReadyModal),
        InspectField("LiveryButtonParent", &LiveryReadyManager::LiveryButtonParent),
        InspectField("LiveryNumber", &LiveryReadyManager::LiveryNumber),
        InspectField("isPreviewing", &LiveryReadyManager::isPreviewing));
};

/// The number a hand-placed button's name carries once "Livery", "Rims", spaces and brackets
/// are taken out ("Livery (3)" gives 3); nothing when the rest is not an integer.
std::optional<int> NumberInName(std::string name, std::string_view word);

/// A hand-placed ready-made livery button, named "Livery (n)" for livery n - 1.
class ChangeLivery : public Component {
public:
    Ref<LiveryReadyManager> liveryReadyManager;
    Ref<Text> LiveryIDText;
    std::string parentName;
    int LiveryID = -1;

    void Start() override;
    void TombolChangeLivery();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("liveryReadyManager", &ChangeLivery::liveryReadyManager),
        InspectField("LiveryIDText", &ChangeLivery::LiveryIDText),
        InspectField("LiveryID", &ChangeLivery::LiveryID),
        InspectField("parentName", &ChangeLivery::parentName));
};

}  // namespace kv
