#pragma once
// An eye that blinks: every 4.1 to 6.25 s blend shape 0 of the skinned mesh on its object closes
// the lid to 90-99 % for 0.1 to 0.25 s. The loop starts once, at the first start; deactivating
// the object ends it for good (a lid closed then stays closed).
#include "platform/engine.h"
#include "platform/rendering.h"

namespace kv {

class Mata final : public Component {
public:
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;  ///< blend shape 0: 0 open, 100 closed

    void Start() override;
    void Inspect(Inspector& inspector) override;

    /// The blink loop.
    Sequence BerkedipLoop();
    /// One blink.
    Sequence Kedip();

    static constexpr auto inspected = InspectList(
        InspectField("skinnedMeshRenderer", &Mata::skinnedMeshRenderer));
};

}  // namespace kv
