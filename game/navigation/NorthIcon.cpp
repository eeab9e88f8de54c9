#include "game/navigation/NorthIcon.h"

namespace kv {

void NorthIcon::Start() {
    if (!imageRectTransform) imageRectTransform = GetComponent<RectTransform>();
    if (imageRectTransform) iconSize = imageRectTransform->sizeDelta();
    startRotation = transform()->rotation();
}

void NorthIcon::Update() {
    if (!imageRectTransform) return;
    Quaternion gained = Quaternion::Inverse(startRotation) * transform()->rotation();
    imageRectTransform->transform()->SetLocalRotation(Quaternion::Inverse(gained));
    imageRectTransform->SetSizeDelta(iconSize);
}

void NorthIcon::Inspect(Inspector& in) {
    in.Field("imageRectTransform", imageRectTransform);
    in.Field("iconSize", iconSize);
}

}  // namespace kv
