#pragma once
// The rims tabs: rim models from "Rims/" and a rim colour from the colour picker, each tried
// on the display truck at once and kept after a rewarded ad. Only the colour comes back when
// the truck is created again; the stored model is not read.
#include "platform/color_picker.h"
#include "platform/rendering.h"

#include <array>
#include <string>
#include <vector>

namespace kv {

class RimsManager : public Component {
public:
    Ref<GameObject> RimsColorModal, RimsModelModal;  ///< the keep dialogs
    int VehicleID = 0;
    Ref<GameObject> RimsFL, RimsFR, RimsRL, RimsRR, RimsRL2, RimsRR2;
    Ref<ColorPicker> colorPicker;
    std::string ColorCode;  ///< the colour being tried
    Color color;
    std::vector<TemplatePtr> ModelRims;  ///< "Rims/", in the loader's order
    int RimNumber = 0;                   ///< the model being tried
    bool displayAlpha = false;           ///< codes carry alpha

    void Start() override;

    void RimsPaint();
    void UpdateColor(Color newColor);
    std::string ColorToHex(Color32 c) const;
    void TombolRewardedRimsColor();
    void TombolChangeRims(int nomer);
    void TombolRewardedRimsModel();

    void Inspect(Inspector& inspector) override;

    /// The mesh of rim model `index` of "Rims/"; null outside them or before the start.
    std::shared_ptr<Mesh> ModelMesh(int index) const;

private:
    std::array<GameObject*, 6> Rims() const;
    std::vector<std::shared_ptr<Mesh>> meshes_;  // the shared mesh of each model

    static constexpr auto inspected = InspectList(
        InspectField("RimsColorModal", &RimsManager::RimsColorModal),
        InspectField("RimsModelModal", &RimsManager::RimsModelModal),
        InspectField("VehicleID", &RimsManager::VehicleID),
        InspectField("RimsFL", &RimsManager::RimsFL),
        InspectField("RimsFR", &RimsManager::RimsFR),
        InspectField("RimsRL", &RimsManager::RimsRL),
        InspectField("RimsRR", &RimsManager::RimsRR),
        InspectField("RimsRL2", &RimsManager::RimsRL2),
        InspectField("RimsRR2", &RimsManager::RimsRR2),
        InspectField("colorPicker", &RimsManager::colorPicker),
        InspectField("ColorCode", &RimsManager::ColorCode),
        InspectField("color", &RimsManager::color),
        InspectField("RimNumber", &RimsManager::RimNumber),
        InspectField("displayAlpha", &RimsManager::displayAlpha));
};

/// A rim-model button, named "Rims (n)" for model n - 1.
class ChangeRims : public Component {
public:
    Ref<RimsManager> rimsManager;
    Ref<Text> NoRims;
    Ref<Image> picture;  ///< shows the model it tries, painted once its mesh is known
    std::string parentName;
    int RimsID = -1;

    void Start() override;
    void Update() override;
    void TombolChangeRims();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("rimsManager", &ChangeRims::rimsManager),
        InspectField("NoRims", &ChangeRims::NoRims),
        InspectField("RimsID", &ChangeRims::RimsID),
        InspectField("parentName", &ChangeRims::parentName));
};

}  // namespace kv
