/*
 * Puts a reset button on each canvas's driving panel and adds a key and gamepad binding that
 * refers to it by path.
 */
#include "content/scenes/PlayRecovery.h"

#include "content/ui/UiFactory.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/input.h"

namespace kv {

// The click handlers keep the raw `buttons` pointer, so it must outlive both canvases' buttons.
void BuildResetButtons(ButtonManager* buttons, GameObject* canvasOffline, GameObject* canvasOnline) {
    for (GameObject* canvas : {canvasOffline, canvasOnline}) {
        Transform* panel = canvas ? canvas->transform()->Find("PanelKontrol") : nullptr;
        if (!panel) continue;
        // Down the left, between the door buttons and the lamp row.
        ui::MakeButton("ButtonReset", panel, "Reset truck", {0, 1}, {140, -453}, {240, 70},
                       ui::WithClickSound([buttons] { buttons->TombolReset(); }));
        // The path repeats the panel and button names used above; rename them together.
        if (auto* keys = canvas->GetComponent<ControlBindings>())
            keys->bindings.push_back({KeyCode::R, GamepadButton::DpadUp, "PanelKontrol/ButtonReset"});
    }
}

}  // namespace kv
