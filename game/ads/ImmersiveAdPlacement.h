#pragma once
// What the two in-world placements share: a container in the scene, hidden until an ad is
// loaded into it. Nothing starts the load routine yet, so the containers stay hidden.
#include "platform/ads.h"
#include "platform/engine.h"

namespace kv {

class ImmersiveAdPlacement : public Component {
public:
    Ref<GameObject> adParentObject;  ///< the container in the scene
    std::string adLoader;            ///< the unit the loader asks for
    Ref<GameObject> inGameAd;        ///< the ad placed in the container

    void OnEnable() override;
    void LoadAd();
    void Inspect(Inspector& inspector) override;

protected:
    virtual void OnFailed(const AdError& error) = 0;

    static constexpr auto inspected = InspectList(
        InspectField("adParentObject", &ImmersiveAdPlacement::adParentObject),
        InspectField("adLoader", &ImmersiveAdPlacement::adLoader),
        InspectField("inGameAd", &ImmersiveAdPlacement::inGameAd));
};

}  // namespace kv
