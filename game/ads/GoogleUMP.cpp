/*
 * Runs as a chain of callbacks: Start updates the consent information, then LoadConsentForm
 * fetches a form if one is available, keeps it and shows it while consent is required. An error at
 * any step is logged and ends the chain.
 */
#include "game/ads/GoogleUMP.h"

namespace kv {

void GoogleUMP::Start() {
    ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings.geography = DebugGeography::EEA;
    if (const auto& hash = MobileAds::settings().consentTestDeviceHash; !hash.empty())
        request.debugSettings.testDeviceHashedIds.push_back(hash);
    Ref<GoogleUMP> self = this;
    ConsentInformation::Update(std::move(request), [self](std::optional<FormError> error) {
        if (error) {
            Log::Error("[GoogleUMP] {}", error->message);
            return;
        }
        if (self && ConsentInformation::IsConsentFormAvailable()) self->LoadConsentForm();
    });
}

void GoogleUMP::LoadConsentForm() {
    Ref<GoogleUMP> self = this;
    ConsentForm::Load([self](ConsentFormPtr form, std::optional<FormError> error) {
        if (error) {
            Log::Error("[GoogleUMP] {}", error->message);
            return;
        }
        if (!self) return;
        // Kept before the status check, so a form is held even when it need not be shown.
        self->_consentForm = form;
        // This ends the cycle: once a dismissal leaves the status other than Required, the
        // reloaded form is stored but not shown.
        if (ConsentInformation::consentStatus() != ConsentStatus::Required) return;
        form->Show([self](std::optional<FormError> dismissError) {
            if (dismissError) {
                Log::Error("[GoogleUMP] {}", dismissError->message);
                return;
            }
            if (self) self->LoadConsentForm();  // a fresh form for the privacy settings
        });
    });
}

void GoogleUMP::Inspect(Inspector& inspector) {
    inspector.Field("_consentForm", _consentForm != nullptr);
    inspector.Field("consentStatus", ConsentStatusName(ConsentInformation::consentStatus()));
}

}  // namespace kv
