#pragma once
// The customisation state of one truck: which body-mod variant of each category is shown, the
// livery on its body, its rim colour and its number plates. It owns the stored record of the
// player's choices ("{0}_v{1}_{2}" unlock states and "{0}_Selected_{1}" selections).
//
// A variant is a child of the truck's "Mods" object named category_index (Exhaust_2); three
// categories have a stock part, variant 0, shown when nothing else is chosen.
#include "platform/multiplayer.h"
#include "platform/rendering.h"
#include "platform/ui.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class VehicleAudio;

class VehicleMod : public Component, public RpcReceiver {
public:
    static constexpr int kMaxVariants = 20;  ///< variant indices run 0..19
    static constexpr const char* kStockRimColor = "#7C7C7C";
    static inline const std::array<std::string_view, 16> kAllModKeys = {
        "CargoBody", "Exhaust",  "FrontBumper", "FrontLightBar", "LadderLeft", "LadderRight", "Mirror",  "Mudflap",
        "RearBumper", "RoofBar", "RoofCap",     "RoofLightBar",  "SideSkirt",  "Strobo1",     "Strobo2", "Strobo3"};

    int VehicleID = 0;  ///< the truck model's number, set by Generate
    Ref<NetworkView> networkView;
    Ref<Text> plateFront, plateRear;
    std::shared_ptr<Texture> Livery;  ///< the ready-made livery applied, if any
    std::shared_ptr<Texture> templateLivery;  ///< the body texture the model comes with
    std::shared_ptr<Material> materialBody, materialGlass;  ///< shared: every part painted with them shows a change
    std::vector<Ref<Renderer>> MeshBodyList, MeshGlassList;
    std::string liveryPath;  ///< the custom livery picture
    Ref<GameObject> RimsFL, RimsFR, RimsRL, RimsRR, RimsRL2, RimsRR2;
    std::string colorCode = kStockRimColor;
    Color color{0.486f, 0.486f, 0.486f, 1.0f};
    std::vector<std::shared_ptr<const Texture2D>> DesignLivery;  ///< the ready-made liveries of "Livery/"
    int LiveryNumber = 0;
    std::vector<std::string> allModKeys{kAllModKeys.begin(), kAllModKeys.end()};
    std::set<std::string> defaultModKeys{"FrontBumper", "Mirror", "RearBumper"};
    std::string gameType, currentScene;
    float Speed = 0.0f;  ///< copied from the sound part each frame, km/h-like figure
    float engineRpm = 0.0f, ThrottleInput = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    void PreviewVariant(const std::string& modKey, int index);
    void ApplyVariant(const std::string& modKey, int index);
    void RemoveVariant(const std::string& modKey, int index);
    bool HasDefaultMod(const std::string& modKey) const;
    void ResetPreviewMods();
    void LoadVariants();
    void LoadLivery();
    void RepairOldVariantData();
    void ActivateAllDefaults();
    void SyncAllVariantMods();
    void SyncVariantMod(const std::string& modKey, int selectedIndex);
    void ApplyRimsColor(Color rimColor);
    /// Authoring step: truck index, body and glass meshes and materials, the six rims.
    void Generate();

    // Remote-call handlers (the owner's copy sends them to the other copies, buffered).
    void RPC_SetVariantState(const std::string& modKey, int selectedIndex);
    void RPC_SetLiveryNumber(int liveryNumber);
    void RimsColor(const std::string& code);

    /// The selection of a category, -1 when none is stored.
    int Selected(std::string_view modKey) const;
    /// Whether variant `index` of the category is unlocked on this truck.
    bool IsUnlocked(std::string_view modKey, int index) const;
    /// The object "Mods/category_index", or null.
    GameObject* Variant(std::string_view modKey, int index) const;
    std::array<Ref<GameObject>*, 6> Rims() { return {&RimsFL, &RimsFR, &RimsRL, &RimsRR, &RimsRL2, &RimsRR2}; }

    void Inspect(Inspector& inspector) override;

private:
    void ShowStock(const std::string& modKey, bool shown);
    bool IsOwnerHere() const;
    Ref<VehicleAudio> audio_;

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &VehicleMod::VehicleID),
        InspectField("networkView", &VehicleMod::networkView),
        InspectField("plateFront", &VehicleMod::plateFront),
        InspectField("plateRear", &VehicleMod::plateRear),
        InspectField("liveryPath", &VehicleMod::liveryPath),
        InspectField("RimsFL", &VehicleMod::RimsFL),
        InspectField("RimsFR", &VehicleMod::RimsFR),
        InspectField("RimsRL", &VehicleMod::RimsRL),
        InspectField("RimsRR", &VehicleMod::RimsRR),
        InspectField("RimsRL2", &VehicleMod::RimsRL2),
        InspectField("RimsRR2", &VehicleMod::RimsRR2),
        InspectField("colorCode", &VehicleMod::colorCode),
        InspectField("color", &VehicleMod::color),
        InspectField("LiveryNumber", &VehicleMod::LiveryNumber),
        InspectField("gameType", &VehicleMod::gameType),
        InspectField("currentScene", &VehicleMod::currentScene),
        InspectField("Speed", &VehicleMod::Speed),
        InspectField("engineRpm", &VehicleMod::engineRpm),
        InspectField("ThrottleInput", &VehicleMod::ThrottleInput));
};

}  // namespace kv
