/*
 * Links one light object to the scheduler: registering applies the scheduler's last decision at
 * once, later changes arrive through ApplyState, and disabling unregisters.
 */
#include "game/lights/EnviroLightAgent.h"

#include "game/lights/EnviroLightManager.h"

namespace kv {

void EnviroLightAgent::Start() {
    // Needs an Instance already claimed; without one the agent only logs and stays unregistered.
    if (EnviroLightManager::Instance) EnviroLightManager::Register(this);
    else Log::Warning("{} gagal register: EnviroLightManager belum ada!", gameObject()->name());
}

void EnviroLightAgent::OnDisable() {
    if (EnviroLightManager::Instance) EnviroLightManager::Unregister(this);
}

void EnviroLightAgent::ApplyState(bool turnOn) {
    isOn = turnOn;
    if (targetLightObject) targetLightObject->SetActive(turnOn);
    Log::Info("{} ApplyState → {}", gameObject()->name(), turnOn ? "True" : "False");
}

void EnviroLightAgent::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Bind("ApplyState", this, &EnviroLightAgent::ApplyState);
}

}  // namespace kv
