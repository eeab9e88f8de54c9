#pragma once
// Keeps an icon on the turning radar upright and at its size, undoing whatever rotation its
// object has gained since it started.
#include "platform/ui.h"

namespace kv {

class NorthIcon : public Component {
public:
    Ref<RectTransform> imageRectTransform;  ///< the icon image; this object's own when unset
    Vector2 iconSize;                        ///< interface units, taken at start
    Quaternion startRotation;                ///< this object's world rotation at start (its parent's when it is the icon)

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    Quaternion Turned() const;

    static constexpr auto inspected = InspectList(
        InspectField("imageRectTransform", &NorthIcon::imageRectTransform),
        InspectField("iconSize", &NorthIcon::iconSize),
        InspectField("startRotation", &NorthIcon::startRotation));
};

}  // namespace kv
