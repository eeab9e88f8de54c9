/*
 * Builds the controls for a driver who has left the truck and hands them to the button forwarder.
 * One routine runs per canvas, adding a get-out button to the driving panel and a hidden walking
 * panel beside it, then returns the three objects the forwarder needs. Both canvases get a full
 * set, but the forwarder is given just the set of the current game mode. Button presses go through
 * the forwarder, while jumping writes a shared input flag.
 */
#include "content/scenes/PlayCharacter.h"

#include "content/characters/DriverAnimator.h"
#include "content/scenes/PlayJoysticks.h"
#include "content/ui/UiFactory.h"
#include "game/character/CharacterCamera.h"
#include "game/common/GameMode.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/ButtonScaleOnClick.h"
#include "game/vehicle/GameInput.h"
#include "platform/input.h"
#include "platform/physics.h"

#include <string>

namespace kv {

namespace {

constexpr int kEmotes = kDriverDances;  // "Dance 1" to "Dance 4"

// All three stay null when the canvas or its driving panel is absent, and the forwarder then
// receives those nulls.
struct CharacterControls {
    GameObject* walkPanel = nullptr;
    GameObject* getIn = nullptr;
    GameObject* getOut = nullptr;
};

CharacterControls BuildControls(ButtonManager* buttons, GameObject* canvas) {
    CharacterControls made;
    Transform* drivingPanel = canvas->transform()->Find("PanelKontrol");
    if (!drivingPanel) return made;
    made.getOut = ui::MakeButton("ButtonWalk", drivingPanel, "Get out", {0, 1}, {390, -170}, {220, 80},
                                 ui::WithClickSound([buttons] { buttons->TombolWalk(); }))
                      ->gameObject();

    auto* panel = ui::MakeStretch("PanelWalk", canvas->transform());
    made.walkPanel = panel;
    // The walk and camera sticks show and hide with the rest of the walking controls.
    if (Transform* sticks = canvas->transform()->Find(kJoystickPanel)) {
        // Moved before the buttons are made, so the sticks stay first among the panel's children;
        // false keeps their local placement under the new parent.
        sticks->SetParent(panel->transform(), false);
        sticks->SetAsFirstSibling();
        // Sets the sticks' own flag; whether they show then depends on the walking panel, which is
        // switched off below.
        sticks->gameObject()->SetActive(true);
    }
    made.getIn = ui::MakeButton("ButtonRide", panel->transform(), "Get in", {0.5f, 0}, {-330, 220}, {240, 140},
                                ui::WithClickSound([buttons] { buttons->TombolRide(); }))
                     ->gameObject();
    // Has its own switch, so showing the walking panel does not by itself offer a way into a
    // truck.
    made.getIn->SetActive(false);
    // Held like a pedal: the character jumps while it is down and stands on the ground.
    auto* jump = ui::MakeBox("ButtonJump", panel->transform(), {0.5f, 0}, {330, 220}, {220, 140});
    ui::AddImage(jump, ui::palette::button);
    ui::AddText(ui::MakeStretch("Text", jump->transform()), "Jump", 40, ui::palette::text);
    auto* hub = jump->AddComponent<PointerEventHub>();
    hub->onPointerDown.AddListener([](PointerEventData&) { GameInput::Jump = true; });
    hub->onPointerUp.AddListener([](PointerEventData&) { GameInput::Jump = false; });
    jump->AddComponent<ButtonScaleOnClick>();
    // 2.5 is the middle of 1 to 4, which centres the row: the offsets are -330, -110, 110 and 330,
    // leaving 20 between buttons 200 wide. Another count needs another middle.
    for (int n = 1; n <= kEmotes; ++n)
        ui::MakeButton("ButtonDance" + std::to_string(n), panel->transform(), "Dance " + std::to_string(n), {0.5f, 1},
                       {220.0f * (static_cast<float>(n) - 2.5f), -170}, {200, 80},
                       ui::WithClickSound([buttons, n] { buttons->TombolDancing(n); }));
    panel->SetActive(false);

    // F gets out and back in (only the button on screen reacts); 4 to 7 dance; the pad's A jumps.
    if (auto* keys = canvas->GetComponent<ControlBindings>()) {
        // The paths start at the canvas and must match the object names given above.
        keys->bindings.push_back({KeyCode::F, GamepadButton::Back, "PanelKontrol/ButtonWalk"});
        keys->bindings.push_back({KeyCode::F, GamepadButton::Back, "PanelWalk/ButtonRide"});
        keys->bindings.push_back({KeyCode::None, GamepadButton::A, "PanelWalk/ButtonJump"});
        // Lists four keys by hand: a larger kEmotes would leave zero-initialised entries at the
        // end, a smaller one would not compile.
        const KeyCode danceKeys[kEmotes] = {KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6, KeyCode::Alpha7};
        for (int n = 1; n <= kEmotes; ++n)
            keys->bindings.push_back({danceKeys[n - 1], std::nullopt, "PanelWalk/ButtonDance" + std::to_string(n)});
    }
    return made;
}

}  // namespace

int CharacterLineOfSight() {
    // Clears one bit of the default mask: were the layer's number 5, the value removed would be
    // 32.
    return Physics::DefaultRaycastLayers & ~(1 << LayerMask::NameToLayer("UI"));
}

void BuildPlayCharacter(ButtonManager* buttons, GameObject* canvasOffline, GameObject* canvasOnline) {
    if (!buttons) return;
    if (GameObject* mainCamera = GameObject::FindWithTag("MainCamera")) {
        auto* camera = mainCamera->AddComponent<CharacterCamera>();
        camera->lineOfSightMask = CharacterLineOfSight();
        camera->targetOffset = {0, 0.9f, 0};
        camera->SetEnabled(false);  // the driving rig has the camera until the driver gets out
        buttons->characterCamera = camera;
    }
    CharacterControls offline = canvasOffline ? BuildControls(buttons, canvasOffline) : CharacterControls{};
    CharacterControls online = canvasOnline ? BuildControls(buttons, canvasOnline) : CharacterControls{};
    // The scene is built for the mode already chosen: the forwarder drives that half's controls.
    const CharacterControls& used = CurrentGameMode() == GameMode::Online ? online : offline;
    // Chosen once, here: a later change of mode does not swap these references.
    buttons->CharacterController = used.walkPanel;
    buttons->tombolNaik = used.getIn;
    buttons->tombolTurun = used.getOut;
}

}  // namespace kv
