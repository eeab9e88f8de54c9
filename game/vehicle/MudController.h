#pragma once
// Dirt on the truck's body: raised through "_MudAmount" on the body's material
// while the truck passes a "Mud" trigger, washed off slowly afterwards. Every entry and every
// exit starts its own sequence; they run side by side.
#include "platform/rendering.h"

namespace kv {

class MudController : public Component {
public:
    Ref<Renderer> vehicleRenderer;  ///< the body; this object's renderer or the first below it when unset
    float mudIncreaseSpeed = 0.1f;  ///< dirt added a second inside mud
    float cleanSpeed = 0.02f;       ///< dirt removed a second after leaving mud
    std::shared_ptr<Material> vehicleMaterial;  ///< the body's material, this truck's own
    float mudAmount = 0.0f;         ///< 0 clean, 1 fully dirty

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void CleanImmediately();
    void Inspect(Inspector& inspector) override;

private:
    Sequence Dirty();
    Sequence Clean();
    void Write();

    static constexpr auto inspected = InspectList(
        InspectField("vehicleRenderer", &MudController::vehicleRenderer),
        InspectField("mudIncreaseSpeed", &MudController::mudIncreaseSpeed),
        InspectField("cleanSpeed", &MudController::cleanSpeed),
        InspectField("mudAmount", &MudController::mudAmount));
};

}  // namespace kv
