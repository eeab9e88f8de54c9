/*
 * Places the rows after the frame's updates; with the defaults they sit at -50, -140 and -230, and
 * inactive children leave no gap.
 */
#include "game/online/ListLayout.h"

#include "platform/ui.h"

namespace kv {

void ListLayout::LateUpdate() {
    int row = 0;
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf() || !go->alive()) continue;
        if (auto* rt = go->GetComponent<RectTransform>()) rt->SetAnchoredPosition({0.0f, top - spacing * static_cast<float>(row)});
        ++row;
    }
}

}  // namespace kv
