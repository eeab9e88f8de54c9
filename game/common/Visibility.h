#pragma once
// Showing and tinting through a reference that may be unset, or name an object destroyed since:
// panels and buttons are wired by the scene and some scenes leave a few of them out.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

inline void Show(const Ref<GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

inline void Tint(const Ref<Image>& image, Color c) {
    if (image) image->SetColor(c);
}

}  // namespace kv
