#pragma once
// The own-livery panel: a square PNG picked from the gallery is checked and shown in a dialog;
// after a rewarded ad it is copied into the data folder and painted on body and glass.
#include "game/customisation/LiveryModels.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class MenuManager;

class LiveryManager : public Component {
public:
    int VehicleID = 0;
    Ref<MenuManager> menuManager;  ///< not used
    Ref<GameObject> ModalLivery;   ///< the own-livery dialog
    Ref<GameObject> tombolGood, tombolBad;  ///< accepted and refused markers
    Ref<Text> problemText;          ///< why a picture was refused, shown to the player
    Ref<Image> liveryPreview;       ///< the picked picture
    std::string liveryPath;         ///< the picked picture, then its copy
    LiveryModels models;            ///< vehicleBody, vehicleGlass, vehicleLivery
    /// The remote setting that names the livery download page.
    static constexpr const char* kDownloadPageKey = "LiveryPage_URL";
    std::string downloadPage;       ///< the page when the remote configuration names none


    void GetLivery();
    void TombolRewardedLivery();
    void ResetLivery();
    /// Opens the livery download page in the browser.
    void DownloadLivery();
    std::string DownloadPage() const;
    void LoadLivery();
    /// Writes the checked picture into the data folder; false (and nothing stored) on failure.
    bool CopyImageToPersistentDataPath(const std::string& sourceImagePath);
    /// The gallery's answer.
    void OnPicked(std::optional<std::string> path);

    void Inspect(Inspector& inspector) override;

private:
    void Refuse(const std::string& problem);
    std::vector<uint8_t> pickedBytes_;  // the picture as checked, written out on reward

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &LiveryManager::VehicleID),
        InspectField("ModalLivery", &LiveryManager::ModalLivery),
        InspectField("tombolGood", &LiveryManager::tombolGood),
        InspectField("tombolBad", &LiveryManager::tombolBad),
        InspectField("liveryPreview", &LiveryManager::liveryPreview),
        InspectField("liveryPath", &LiveryManager::liveryPath),
        InspectField("problemText", &LiveryManager::problemText));
};

}  // namespace kv
