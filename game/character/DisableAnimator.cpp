/*
 * Falls back to the animator on its own object in Awake, then disables it if the active scene is
 * "Play".
 */
#include "game/character/DisableAnimator.h"

namespace kv {

void DisableAnimator::Awake() {
    if (!animator) animator = GetComponent<Animator>();
    if (SceneManager::GetActiveScene().name() == "Play" && animator) animator->SetEnabled(false);
}

void DisableAnimator::Inspect(Inspector& in) { in.Field("animator", animator); }

}  // namespace kv
