/*
 * Keeps a rewarded ad loaded and ties it to one pending action. Begin loads the first ad, closing
 * an ad loads the next, and ShowAd stores the caller's action until the reward event takes it.
 */
#include "game/ads/RewardedPlacement.h"

namespace kv {

void RewardedPlacement::Begin(bool claimed) {
    if (!claimed) return;
    // Only the copy that won the claim gets here; its object survives scene changes, and a losing
    // copy requests no ad.
    DontDestroyOnLoad(gameObject());
    LoadAd();
}

void RewardedPlacement::LoadAd() {
    Ref<RewardedPlacement> self = this;
    // A failed load is silent and not retried in this run.
    MobileAds::Load(AdFormat::Rewarded, adUnitId, [self](AdPtr ad, std::optional<AdError> error) {
        if (!ad || error || !self) return;
        self->_rewardedAd = ad;
        ad->OnAdFullScreenContentClosed.AddListener([self] {
            if (self) self->LoadAd();
        });
    });
}

void RewardedPlacement::ShowAd(std::function<void()> onRewarded) {
    if (IsAdReady()) {
        // Stored before Show because the reward callback reads it from the member; it replaces an
        // action left over from an ad closed without a reward.
        _onRewarded = std::move(onRewarded);
        Ref<RewardedPlacement> self = this;
        _rewardedAd->Show([self](const Reward&) {
            if (!self || !self->_onRewarded) return;
            // The member is emptied before the call, so a second reward event finds nothing to
            // run, and an action that calls ShowAd keeps its newly stored action.
            auto action = std::move(self->_onRewarded);
            self->_onRewarded = nullptr;
            action();
        });
        return;
    }
    Log::Info("Ad not ready!");
    if (ModalAdsNotReady) ModalAdsNotReady->SetActive(true);
}

void RewardedPlacement::CloseNotice() {
    if (ModalAdsNotReady) ModalAdsNotReady->SetActive(false);
}

void RewardedPlacement::Inspect(Inspector& inspector) {
    inspector.Field("_rewardedAd", _rewardedAd != nullptr);
    inspector.Field("_onRewarded", static_cast<bool>(_onRewarded));
    InspectFields(inspector, *this, inspected);
    inspector.Field("ready", IsAdReady());
    inspector.Bind("CloseNotice", this, &RewardedPlacement::CloseNotice);
}

}  // namespace kv
