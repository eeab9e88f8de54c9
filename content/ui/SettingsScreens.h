#pragma once
// The settings screens, the debug panel, the interface sounds and the theme, as the menu and play
// scenes carry them.
#include "platform/ui.h"

#include <vector>

namespace kv::ui {

/// The graphics screen's controls in `panel`; the screen's component goes on `host`, an object
/// active from the scene's start, so that saved settings apply when the scene opens.
void BuildGraphicsScreen(GameObject* panel, GameObject* host);
/// The sound screen's controls in `panel`, its component on `host`; with `debug`, the debug panel
/// and its reset button too, keeping the effects sample and `soundManager`'s music going.
void BuildSoundScreen(GameObject* panel, GameObject* host, GameObject* soundManager, bool debug);
/// The play scene's own canvas with a settings and a sound button, each opening its screen; the
/// screens are created (and read the store) when first opened.
GameObject* BuildPlaySettings();
/// The scene's SoundManager; `music` starts the menu music when the scene opens.
GameObject* BuildSoundManager(bool music);
/// The theme manager, with the record from the resources, painting the given buttons.
GameObject* BuildThemeManager(std::vector<Button*> navbar, std::vector<Button*> sidebar, std::vector<Button*> main,
                              std::vector<Button*> arrows);
/// Registers the theme record as the resource "UIThemeConfig".
void RegisterTheme();

}  // namespace kv::ui
