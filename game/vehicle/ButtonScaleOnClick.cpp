/*
 * Sets the object's local scale to `to` on pointer down and back to `from` on pointer up, through
 * listeners on its own pointer hub that OnDestroy takes off again.
 */
#include "game/vehicle/ButtonScaleOnClick.h"

namespace kv {

void ButtonScaleOnClick::Start() {
    transform()->SetLocalScale(from);
    hub_ = gameObject()->GetOrAddComponent<PointerEventHub>();
    down_ = hub_->onPointerDown.AddListener([this](PointerEventData&) { transform()->SetLocalScale(to); });
    up_ = hub_->onPointerUp.AddListener([this](PointerEventData&) { transform()->SetLocalScale(from); });
}

void ButtonScaleOnClick::OnDestroy() {
    if (!hub_) return;
    hub_->onPointerDown.RemoveListener(down_);
    hub_->onPointerUp.RemoveListener(up_);
}

void ButtonScaleOnClick::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
}

}  // namespace kv
