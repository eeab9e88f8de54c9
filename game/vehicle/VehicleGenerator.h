#pragma once
// Clean-up steps run once on a truck model while its template is built: the body-mod folder
// moved under the truck, callipers lifted to the model, shadows and layers set. Nothing in the
// running game calls them.
#include "platform/engine.h"

#include <string_view>

namespace kv {

class VehicleGenerator : public Component {
public:
    Ref<GameObject> PlayerModel;  ///< the model being assembled

    /// Depth-first in child order: a child matching `name` wins over anything below it, and
    /// everything below an earlier child wins over later children. Null when nothing matches.
    static Transform* FindChildByName(Transform* parent, std::string_view name);
    /// "Mods" below `instance` becomes a child of this object, its variants all hidden.
    void HandleMods(GameObject* instance);
    /// Unit scale and no rotation for every object two or more levels below `root`.
    void ResetTransformFromGrandchild(Transform* root);
    static void ChangeLayerRecursive(GameObject* obj, int layer);
    /// The four callipers become direct children of the model.
    void ReparentCallipers(GameObject* newPlayerModel);
    /// No mesh casts shadows; only "Body" and "Dashboard" receive them.
    void UpdateShadowSettings(GameObject* rootObject);
    /// Belongs to the authoring tool; here it only says so.
    void UnPrefab();

    /// The truck index a template name carries after its six-character prefix, or `previous`
    /// when the tail is not a decimal integer.
    static int ParseTruckIndex(std::string_view templateName, int previous);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("PlayerModel", &VehicleGenerator::PlayerModel));
};

}  // namespace kv
