#include "game/navigation/NorthIcon.h"

namespace kv {

Quaternion NorthIcon::Turned() const {
    // When the icon is this object itself, the rotation it sets on itself is not one it gained:
    // counting it would undo last frame's correction on every other frame.
    Transform* self = transform();
    if (imageRectTransform && imageRectTransform->transform() == self)
        return self->parent() ? self->parent()->rotation() : Quaternion::identity;
    return self->rotation();
}

void NorthIcon::Start() {
    if (!imageRectTransform) imageRectTransform = GetComponent<RectTransform>();
    if (imageRectTransform) iconSize = imageRectTransform->sizeDelta();
    startRotation = Turned();
}

void NorthIcon::Update() {
    if (!imageRectTransform) return;
    Quaternion gained = Quaternion::Inverse(startRotation) * Turned();
    imageRectTransform->transform()->SetLocalRotation(Quaternion::Inverse(gained));
    imageRectTransform->SetSizeDelta(iconSize);
}

void NorthIcon::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
