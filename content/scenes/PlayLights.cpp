#include "content/scenes/PlayLights.h"

#include "platform/rendering.h"
#include "platform/sky.h"

namespace kv {

namespace {

// The sky turns the environment's sun; the clock starts in the morning of the first day.
void BuildSky() {
    auto* go = GameObject::Create("EnviroSky");
    auto* sky = go->AddComponent<Sky>();
    if (GameObject* sun = GameObject::Find("Sun")) sky->sun = sun->GetComponent<Light>();
}

}  // namespace

void BuildPlayLights(ButtonManager* buttons, GameObject* drivingPanel) {
    (void)buttons;
    (void)drivingPanel;
    BuildSky();
}

}  // namespace kv
