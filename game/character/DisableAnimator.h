#pragma once
// On a driver model: its own animator serves the menu's display; in the play scene the driver
// character's animator moves the model, so this one is switched off as the model is created.
#include "platform/animation.h"

namespace kv {

class DisableAnimator : public Component {
public:
    Ref<Animator> animator;  ///< the model's own animator; taken from the object when unset

    void Awake() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
