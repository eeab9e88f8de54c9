#pragma once
// Fills the start-up title with the product's name and hides the logo picture.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class LogoManager : public Component {
public:
    Ref<GameObject> logoObject;
    Ref<Text> textObject;

    void Awake() override;
};

}  // namespace kv
