#pragma once
// Starts the advertising service once per run: request configuration with the test devices,
// then initialisation, logging each adapter's state.
#include "platform/engine.h"

namespace kv {

class GoogleMobileAdsController : public Component {
public:
    static inline const PerRun<bool> _isInitialized{false};  ///< start-up done in this run

    void Awake() override;
    /// Bound to a developer button.
    void OpenAdInspector();
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("_isInitialized", &GoogleMobileAdsController::_isInitialized));
};

}  // namespace kv
