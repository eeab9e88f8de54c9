/*
 * Replaces the start-up logo with the product's name, skipping whichever of the two objects is not
 * set.
 */
#include "game/flow/LogoManager.h"

namespace kv {

void LogoManager::Awake() {
    if (logoObject) logoObject->SetActive(false);
    if (textObject) {
        textObject->gameObject()->SetActive(true);
        textObject->SetText(Application::productName());
    }
}

}  // namespace kv
