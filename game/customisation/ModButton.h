#pragma once
// A category hotspot of the body-mod panel: tapping it opens the list of the category its
// button's grandparent is named after. Placed in the world, it turns its face to the camera;
// placed on a screen canvas it faces the player already.
#include "platform/ui.h"

namespace kv {

class ModificationManager;

class ModButton : public Component {
public:
    Ref<Button> button;
    Ref<ModificationManager> modificationManager;

    void Awake() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("button", &ModButton::button),
        InspectField("modificationManager", &ModButton::modificationManager));
};

}  // namespace kv
