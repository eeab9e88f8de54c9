/*
 * Places the active, living children in child order at each LateUpdate; skipped ones use up no
 * slot, so the rest close up.
 */
#include "game/online/ListLayout.h"

#include "platform/ui.h"

#include <algorithm>

namespace kv {

void ListLayout::LateUpdate() {
    int row = 0;
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf() || !go->alive()) continue;
        const int across = std::max(columns, 1);
        // Centres the columns around x = 0: two columns 400 apart land at -200 and 200.
        const float x = columnSpacing * (static_cast<float>(row % across) - static_cast<float>(across - 1) / 2.0f);
        if (auto* rt = go->GetComponent<RectTransform>())
            rt->SetAnchoredPosition({x, top - spacing * static_cast<float>(row / across)});
        ++row;
    }
}

}  // namespace kv
