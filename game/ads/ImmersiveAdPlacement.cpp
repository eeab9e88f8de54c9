/*
 * Hides the scene container on enable and, when LoadAd is called, fills it with an image object
 * built from the loaded ad. A failed load goes to the derived class through OnFailed instead.
 */
#include "game/ads/ImmersiveAdPlacement.h"

#include "platform/ui.h"

namespace kv {

void ImmersiveAdPlacement::OnEnable() {
    if (adParentObject) adParentObject->SetActive(false);
}

void ImmersiveAdPlacement::LoadAd() {
    Ref<ImmersiveAdPlacement> self = this;
    // A square display ad on a canvas in the world.
    MobileAds::Load(AdFormat::Interstitial, adLoader, [self](AdPtr ad, std::optional<AdError> error) {
        if (!self) return;
        if (error || !ad) {
            // A missing ad without an error becomes error 0, "no ad", so OnFailed receives an
            // error object either way.
            self->OnFailed(error.value_or(AdError{0, "no ad"}));
            return;
        }
        if (!self->adParentObject) return;
        auto* go = GameObject::Create("InGameAd", self->adParentObject->transform());
        go->transform()->SetLocalPosition(Vector3::zero);
        go->transform()->SetLocalRotation(Quaternion::identity);
        go->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
        go->AddComponent<Image>()->SetSprite(std::make_shared<const Sprite>(Sprite{ad->GetResponseInfo().picture}));
        self->inGameAd = go;
        go->SetActive(true);
        // The container is revealed last, once the picture is in place beneath it.
        self->adParentObject->SetActive(true);
    });
}

void ImmersiveAdPlacement::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
