#include "game/flow/ControllerManager.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"

namespace kv {

void ControllerManager::Awake() {
    std::string scheme = Prefs().GetString(PrefKeys::Controller);
    bool wheel = true, arrows = false;  // "Steer", and anything unknown or absent
    if (scheme == "Arrow") {
        wheel = false;
        arrows = true;
    } else if (scheme == "Tilt") {
        wheel = false;  // steering comes from the device's tilt
    }
    if (SteeringWheel) SteeringWheel->SetActive(wheel);
    if (Arrows) Arrows->SetActive(arrows);
}

void ControllerManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
