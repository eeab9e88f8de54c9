#pragma once
// The app-open placement: keeps one ad ready for four hours and shows it whenever the app
// comes back to the foreground (and once at the end of the start-up screen).
#include "platform/ads.h"
#include "platform/engine.h"

#include <chrono>

namespace kv {

class AppOpen : public Component {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::hours TIMEOUT{4};  ///< a loaded ad is shown only this long
    std::chrono::system_clock::time_point _expireTime{};
    AdPtr _appOpenAd;  ///< loaded ad, or none
    std::string adUnitId = MobileAds::settings().UnitId("AppOpen");
    /// The date and time; the wall clock unless a test sets another.
    Clock now = [] { return Time::now(); };

    bool IsAdReady() const;

    void Start() override;
    void OnDestroy() override;
    void LoadAd();
    void ShowAd();
    void DestroyAd();
    void OnAppStateChanged(AppState state);

    void Inspect(Inspector& inspector) override;

private:
    void RegisterEventHandlers(const AdPtr& ad);
    ListenerToken appState_;

    static constexpr auto inspected = InspectList(
        InspectField("adUnitId", &AppOpen::adUnitId));
};

}  // namespace kv
