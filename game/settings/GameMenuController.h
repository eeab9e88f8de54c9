#pragma once
// The debug panel's reset: forgets the saved graphics and sound settings, so that the settings
// screens fall back to their defaults the next time they are created.
#include "platform/engine.h"

namespace kv {

class GameMenuController : public Component {
public:
    /// Deletes "Qualitylevel", "antiAliasSlider", "RenderScale", "AntiAliaslevel", "muted" and
    /// "mainVolume". The other settings keys stay but are no longer read, because the screens read
    /// stored values only when "Qualitylevel" (graphics) or "muted" (sound) is there.
    void DeleteSavedSettings();

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
