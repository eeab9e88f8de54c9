/*
 * Wires a category button to a click sound and to the manager's mod list, and keeps buttons
 * without a RectTransform turned to the main camera.
 */
#include "game/customisation/ModButton.h"

#include "game/customisation/ModificationManager.h"
#include "game/settings/SoundManager.h"
#include "platform/rendering.h"

namespace kv {

void ModButton::Awake() {
    button = GetComponent<Button>();
    modificationManager = FindObjectOfType<ModificationManager>(true);
    if (!button) return;
    // Clears listeners added earlier, so the sound and the list call are attached once.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([] { SoundManager::playClick(); });
    if (!modificationManager) {
        Log::Warning("[ModButton] Tidak menemukan ModificationManager di scene!");
        return;
    }
    Ref<ModificationManager> manager = modificationManager;
    button->onClick.AddListener([manager] {
        if (manager) manager->ShowModListAuto();
    });
}

void ModButton::Update() {
    if (GetComponent<RectTransform>()) return;  // on a screen canvas
    Camera* camera = Camera::main();
    if (!camera) return;
    transform()->LookAt(camera->transform()->position());
    // LookAt points the forward axis at the camera; the half turn presents the opposite side.
    transform()->Rotate({0, 180, 0});
}

void ModButton::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
