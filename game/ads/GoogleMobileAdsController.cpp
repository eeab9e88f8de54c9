/*
 * Readies the ads SDK when the component wakes: app-wide settings first, then the request
 * configuration, then initialisation, whose callback logs the adapters and records success.
 */
#include "game/ads/GoogleMobileAdsController.h"

#include "platform/ads.h"

namespace kv {

void GoogleMobileAdsController::Awake() {
    // The flag turns true only inside the success callback, so after a failed initialisation a
    // later Awake goes through the whole set-up again.
    if (_isInitialized) return;
    MobileAds::SetiOSAppPauseOnBackground(true);
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    RequestConfiguration configuration;
    configuration.testDeviceIds.push_back("SIMULATOR");
    // An empty identifier in the settings is skipped, leaving the simulator as the one registered
    // test device.
    if (const auto& id = MobileAds::settings().testDeviceId; !id.empty()) configuration.testDeviceIds.push_back(id);
    MobileAds::SetRequestConfiguration(std::move(configuration));

    Log::Info("Google Mobile Ads Initializing.");
    MobileAds::Initialize([](const std::vector<AdapterStatus>* status) {
        // A null list is how failure arrives here; returning early keeps the flag false.
        if (!status) {
            Log::Error("Google Mobile Ads initialization failed.");
            return;
        }
        for (const auto& adapter : *status) Log::Info("Adapter {} is {}", adapter.name, adapter.state);
        Log::Info("Google Mobile Ads initialization complete.");
        // The in-world part of the house network needs no start of its own.
        Log::Info("Immersive initialization complete.");
        _isInitialized = true;
    });
}

void GoogleMobileAdsController::OpenAdInspector() { MobileAds::OpenAdInspector(); }

void GoogleMobileAdsController::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("OpenAdInspector", this, &GoogleMobileAdsController::OpenAdInspector);
}

}  // namespace kv
