#pragma once
// The privacy-consent flow: update the consent information, load the form and show it while
// consent is required; after each dismissal a fresh form is loaded.
#include "platform/ads.h"
#include "platform/engine.h"

namespace kv {

class GoogleUMP : public Component {
public:
    ConsentFormPtr _consentForm;  ///< the loaded consent form

    void Start() override;
    void LoadConsentForm();
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
