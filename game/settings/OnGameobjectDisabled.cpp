/*
 * Forwards the component's disable callback to whatever listens on OnDisabledEvent.
 */
#include "game/settings/OnGameobjectDisabled.h"

namespace kv {

void OnGameobjectDisabled::OnDisable() { OnDisabledEvent.Invoke(); }

}  // namespace kv
