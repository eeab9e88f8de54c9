/*
 * Hands the marker to the radar each frame; checkIn then calls back into worldPosition, Show and
 * SetLocalPosition. Reading and writing the position prefer the same anchored position, so
 * localPosition returns the x and y last set.
 */
#include "game/navigation/MinimapMarker.h"

#include "game/navigation/MinimapManager.h"

namespace kv {

Vector3 MinimapMarker::worldPosition() const { return target ? target->position() : transform()->position(); }

void MinimapMarker::Show(bool shown) {
    // The marker's picture is shown or hidden; the marker itself keeps running to check in.
    if (!graphic_) graphic_ = GetComponent<Graphic>();
    if (graphic_) graphic_->SetEnabled(shown);
}

void MinimapMarker::SetLocalPosition(const Vector3& position) {
    if (auto* rect = GetComponent<RectTransform>()) rect->SetAnchoredPosition({position.x, position.y});
    else transform()->SetLocalPosition(position);
}

Vector3 MinimapMarker::localPosition() const {
    if (auto* rect = GetComponent<RectTransform>()) return {rect->anchoredPosition().x, rect->anchoredPosition().y, 0.0f};
    return transform()->localPosition();
}

void MinimapMarker::Update() {
    // Without exactly one manager to find, the marker keeps its last place and visibility.
    if (MinimapManager* radar = MinimapManager::Instance()) radar->checkIn(*this);
}

void MinimapMarker::Inspect(Inspector& in) {
    InspectFields(in, *this, inspected);
    in.Field("localPosition", localPosition());
}

}  // namespace kv
