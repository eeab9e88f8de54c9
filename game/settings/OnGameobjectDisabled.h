#pragma once
// Raises an event when its object is hidden (or the component disabled).
#include "platform/engine.h"
#include "platform/event.h"

namespace kv {

class OnGameobjectDisabled : public Component {
public:
    Event<> OnDisabledEvent;

    void OnDisable() override;
};

}  // namespace kv
