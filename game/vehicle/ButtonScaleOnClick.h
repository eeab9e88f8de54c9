#pragma once
// A small press feedback for any on-screen control: it grows while held.
#include "platform/ui.h"

namespace kv {

class ButtonScaleOnClick : public Component {
public:
    Vector3 from = Vector3::one;
    Vector3 to = {1.05f, 1.05f, 1.05f};

    void Start() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    Ref<PointerEventHub> hub_;
    ListenerToken down_, up_;

    static constexpr auto inspected = InspectList(
        InspectField("from", &ButtonScaleOnClick::from),
        InspectField("to", &ButtonScaleOnClick::to));
};

}  // namespace kv
