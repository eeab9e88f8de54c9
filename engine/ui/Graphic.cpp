// Graphics: colour, tint, and whether they are shown.
#include "engine/ui/UiInternal.h"

namespace kv {

// The drawn colour is worked out on each call from the base colour, the tint and the canvas
// groups' alpha, so neither tint nor fade overwrites color_.
Color Graphic::drawColor() const {
    Color c = color_ * tintColor_;
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

bool Graphic::IsShown() const { return isActiveAndEnabled() && uicore::UnderEnabledCanvases(gameObject()); }

void Graphic::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
