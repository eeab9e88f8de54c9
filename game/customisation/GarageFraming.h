#pragma once
// While the garage is open the menu camera's picture is shifted sideways, and widened where the
// screen is narrow, so that the truck stands in the gap between the tab buttons and the
// customisation panel instead of behind the panel: the part being tried shows beside it. The
// camera itself does not move, so the orbit and the zoom work as before.
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kv {

class GarageFraming : public Component {
public:
    Ref<Camera> camera;          ///< the menu's main camera; the main camera when unset
    Ref<GameObject> subject;     ///< what is framed; the menu's display truck when unset
    Ref<RectTransform> leftOf;   ///< the truck stands right of this (the tab buttons)
    Ref<RectTransform> rightOf;  ///< and left of this (the customisation panel)
    float fill = 0.9f;           ///< the share of the gap the truck may take at most
    float shift = 0.0f;          ///< the picture's shift now, in screen widths
    float zoom = 1.0f;           ///< the picture's scale now (1: as the camera sees it)

    void LateUpdate() override;
    void OnDisable() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("shift", &GarageFraming::shift),
        InspectField("zoom", &GarageFraming::zoom),
        InspectField("camera", &GarageFraming::camera),
        InspectField("subject", &GarageFraming::subject),
        InspectField("leftOf", &GarageFraming::leftOf),
        InspectField("rightOf", &GarageFraming::rightOf),
        InspectField("fill", &GarageFraming::fill));
};

}  // namespace kv
