#pragma once
// Small builders for the interface the scenes are made of. Positions and sizes are in canvas
// units of the 1920 x 1080 reference screen.
#include "platform/ui.h"

#include <functional>
#include <string>

namespace kv::ui {

/// A screen-space canvas drawn at `sortingOrder`.
GameObject* MakeCanvas(std::string name, int sortingOrder, Transform* parent = nullptr);
/// An element filling its parent's rectangle (inset by `inset` on every side).
GameObject* MakeStretch(std::string name, Transform* parent, float inset = 0.0f);
/// An element of fixed size placed at `anchor` (a fraction of the parent) plus `position`.
GameObject* MakeBox(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size);

Image* AddImage(GameObject* go, Color color, bool takesHits = true);
Text* AddText(GameObject* go, std::string text, int fontSize, Color color = Color::white,
              TextAnchor alignment = TextAnchor::MiddleCenter);
/// A button with a label child named "Text"; `onClick` runs when a tap clicks it.
Button* MakeButton(std::string name, Transform* parent, std::string label, Vector2 anchor, Vector2 position,
                   Vector2 size, std::function<void()> onClick);

/// `action`, then the interface's click sound.
std::function<void()> WithClickSound(std::function<void()> action);

/// The theme's colours, in one place so the UI theme can take them over.
namespace palette {
inline const Color panel{0.08f, 0.10f, 0.13f, 0.85f};
inline const Color button{0.16f, 0.45f, 0.78f, 1.0f};
inline const Color ring{0.98f, 0.74f, 0.18f, 1.0f};
inline const Color text = Color::white;
}  // namespace palette

}  // namespace kv::ui
