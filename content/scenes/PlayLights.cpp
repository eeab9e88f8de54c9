#include "content/scenes/PlayLights.h"

#include "content/scenes/PlayHud.h"
#include "content/ui/UiFactory.h"
#include "game/lights/EnviroLightAgent.h"
#include "game/lights/EnviroLightManager.h"
#include "game/lights/LampController.h"
#include "game/lights/VehicleLamp.h"
#include "game/lights/VehicleStrobo.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/rendering.h"
#include "platform/sky.h"
#include "platform/ui.h"

#include <functional>
#include <string>

namespace kv {

namespace {

const Color kIndicatorRest{0.24f, 0.26f, 0.29f, 1.0f};

// The sky turns the environment's sun; its clock starts in the morning of the first day.
void BuildSky() {
    auto* go = GameObject::Create("EnviroSky");
    auto* sky = go->AddComponent<Sky>();
    if (GameObject* sun = GameObject::Find("Sun")) sky->sun = sun->GetComponent<Light>();
}

// The map's street lamps: each lamp's light object, with a glowing bulb, is what its agent
// shows by night and hides by day.
void BuildNightLights() {
    GameObject::Create("EnviroLightManager")->AddComponent<EnviroLightManager>();
    GameObject* lamps = GameObject::Find("StreetLamps");
    if (!lamps) return;
    auto bulbGlass = std::make_shared<Material>(ShaderKind::Unlit, "StreetLampBulb");
    bulbGlass->SetColor({1.0f, 0.85f, 0.55f, 1.0f});
    auto bulbMesh = Mesh::CreateBox({0.7f, 0.2f, 0.5f});
    for (Transform* lamp : lamps->transform()->children()) {
        Transform* lightObject = lamp->Find("Light");
        Light* light = lightObject ? lightObject->gameObject()->GetComponent<Light>() : nullptr;
        if (!light) continue;
        light->SetEnabled(true);  // the agent switches its object instead
        light->color = {1.0f, 0.82f, 0.55f, 1.0f};
        light->intensity = 2.5f;
        auto* bulb = GameObject::Create("Bulb", lightObject);
        bulb->transform()->SetLocalPosition({0, -0.1f, 0});
        bulb->AddComponent<MeshFilter>()->SetSharedMesh(bulbMesh);
        auto* renderer = bulb->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(bulbGlass);
        renderer->shadowCastingMode = ShadowCastingMode::Off;
        lightObject->gameObject()->SetActive(false);
        lamp->gameObject()->AddComponent<EnviroLightAgent>()->targetLightObject = lightObject->gameObject();
    }
}

// The roof, grille and rear strobes of the player's truck: shown together, hidden together.
void ToggleStrobes() {
    GameObject* truck = GameObject::FindWithTag("Player");
    auto* strobo = truck ? truck->GetComponent<VehicleStrobo>() : nullptr;
    if (!strobo) {
        Log::Warning("[PlayLights] The truck has no strobes");
        return;
    }
    const Ref<GameObject>* strobes[] = {&strobo->Strobo1_0, &strobo->Strobo2_0, &strobo->Strobo3_0};
    bool anyShown = false;
    for (const auto* s : strobes) anyShown = anyShown || (*s && (*s)->activeSelf());
    for (const auto* s : strobes)
        if (*s) (*s)->SetActive(!anyShown);
}

// The dashboard's lamp indicators in the free corner of the dial housing, over the rev counter:
// left signal, head lamps, high beam, right signal. Dark at rest; the lamp controller lights and
// flashes them.
LampController* BuildLampIndicators(Transform* panel) {
    Transform* housing = panel->Find("Speedometer");
    if (!housing) {
        Log::Warning("[PlayLights] No dial housing under {}; no lamp indicators", panel->gameObject()->name());
        return nullptr;
    }
    auto* group = ui::MakeBox("LampIndicators", housing, {0.5f, 0.5f}, {138, 102}, {190, 48});
    auto* controller = group->AddComponent<LampController>();
    controller->playsClick = false;  // the truck's lamp set clicks for the same presses
    struct Lamp {
        const char* name;
        const char* glyph;
        Ref<Image> LampController::*field;
    };
    const Lamp lamps[] = {{"IndRetingKiri", "<", &LampController::IndRetingKiri},
                          {"IndLampu", "L", &LampController::IndLampu},
                          {"IndLampuJauh", "HB", &LampController::IndLampuJauh},
                          {"IndRetingKanan", ">", &LampController::IndRetingKanan}};
    float x = -71.0f;
    for (const Lamp& lamp : lamps) {
        auto* go = ui::MakeBox(lamp.name, group->transform(), {0.5f, 0.5f}, {x, 0}, {42, 42});
        controller->*lamp.field = ui::AddImage(go, kIndicatorRest, /*takesHits=*/false);
        ui::AddText(ui::MakeStretch("Text", go->transform()), lamp.glyph, 24, {0.05f, 0.06f, 0.08f, 1});
        x += 47.0f;
    }
    return controller;
}

void OnClick(Transform* row, const char* path, std::function<void()> action) {
    if (Transform* t = row->Find(path))
        if (auto* button = t->gameObject()->GetComponent<Button>()) button->onClick.AddListener(std::move(action));
}

// The lamp controller follows the same controls as the truck's lamps.
void BindLampController(Transform* row, LampController* c) {
    Ref<LampController> lamps = c;
    auto call = [lamps](void (LampController::*op)()) {
        return [lamps, op] {
            if (lamps) (lamps.get()->*op)();
        };
    };
    OnClick(row, "ButtonLampu", call(&LampController::TombolLampuUtama));
    OnClick(row, "ButtonSignalLeft", call(&LampController::TombolLampuKiri));
    OnClick(row, "ButtonHazard", call(&LampController::TombolLampuHazard));
    OnClick(row, "ButtonSignalRight", call(&LampController::TombolLampuKanan));
    OnClick(row, "ButtonStrobo", call(&LampController::TombolLampuStrobo));
    OnClick(row, "Selector/ButtonR", call(&LampController::TombolLampuMundur));
    OnClick(row, "Selector/ButtonD", call(&LampController::TombolLampuMundurMati));
    if (Transform* brake = row->Find("Brake"))
        if (auto* hub = brake->gameObject()->GetComponent<PointerEventHub>()) {
            hub->onPointerDown.AddListener([down = call(&LampController::TombolLampuRem)](PointerEventData&) { down(); });
            hub->onPointerUp.AddListener([up = call(&LampController::TombolLampuRemMati)](PointerEventData&) { up(); });
        }
}

}  // namespace

// The lamp row above the steering wheel, and the lamps the pedals and the gear selector work.
void BuildLightButtons(ButtonManager* buttons, GameObject* panel) {
    if (!buttons || !panel) return;
    Transform* row = panel->transform();
    // Below the door buttons and short enough to leave the dials their room on a 4:3 screen.
    const Vector2 size{130, 100};
    auto at = [](int i) { return Vector2{85.0f + 140.0f * static_cast<float>(i), 530.0f}; };
    ui::MakeButton("ButtonLampu", row, "Lamp", {0, 0}, at(0), size, [buttons] { buttons->TombolLampu(); });
    ui::MakeButton("ButtonSignalLeft", row, "<<", {0, 0}, at(1), size, [buttons] { buttons->TombolSignalLeft(); });
    ui::MakeButton("ButtonHazard", row, "Hazard", {0, 0}, at(2), size, [buttons] { buttons->TombolHazard(); });
    ui::MakeButton("ButtonSignalRight", row, ">>", {0, 0}, at(3), size, [buttons] { buttons->TombolSignalRight(); });
    ui::MakeButton("ButtonStrobo", row, "Strobo", {0, 0}, at(4), size, [] { ToggleStrobes(); });
    for (const char* name : {"ButtonLampu", "ButtonSignalLeft", "ButtonHazard", "ButtonSignalRight", "ButtonStrobo"})
        DressKey(row->Find(name)->gameObject());

    if (Transform* brake = row->Find("Brake"))
        if (auto* hub = brake->gameObject()->GetComponent<PointerEventHub>()) {
            hub->onPointerDown.AddListener([buttons](PointerEventData&) { buttons->TombolRem(); });
            hub->onPointerUp.AddListener([buttons](PointerEventData&) { buttons->TombolRemOff(); });
        }
    // The reverse lamp and its beeper go with the reverse gear.
    if (Transform* r = row->Find("Selector/ButtonR"))
        if (auto* button = r->gameObject()->GetComponent<Button>())
            button->onClick.AddListener([buttons] {
                buttons->TombolMundur();
                if (buttons->vehicleLamp && !buttons->vehicleLamp->IsInvoking("AudioReverse"))
                    buttons->vehicleLamp->AudioReverse();
            });
    if (Transform* d = row->Find("Selector/ButtonD"))
        if (auto* button = d->gameObject()->GetComponent<Button>())
            button->onClick.AddListener([buttons] { buttons->TombolMundurOff(); });
    if (LampController* indicators = BuildLampIndicators(row)) BindLampController(row, indicators);
}

void BuildPlayLights(ButtonManager* buttons, GameObject* drivingPanel) {
    BuildSky();
    BuildNightLights();
    BuildLightButtons(buttons, drivingPanel);
}

}  // namespace kv
