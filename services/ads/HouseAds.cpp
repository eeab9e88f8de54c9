/*
 * Plays the part of an ad network with pictures from the game's own resources. Load decides at
 * once whether a request is filled and queues the answer with At; BeginFrame runs the answers that
 * are due and counts down the ad on screen. Show opens the overlay, and FinishShowing ends it,
 * either from the countdown, which earns the reward, or from CloseShowing, which does not.
 * AdsState::showing is the shared mark of an ad on screen: while it is set, no other ad can be
 * shown. The service runs on the main thread and takes no locks.
 */
#include "services/ads/AdsState.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr int kOverlaySortingOrder = 1000;  // above every scene's interface and the loading screen

GameObject* Box(const char* name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                Vector2 size) {
    auto* go = GameObject::Create(name, parent);
    go->SetLayer(5);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return go;
}

std::shared_ptr<const Sprite> Picture(const std::string& name) {
    if (auto sprite = Resources::Load<Sprite>("Ads/" + name)) return sprite;
    // A picture that cannot be loaded is replaced by a sprite made from its name alone, so the
    // overlay still gets a sprite object.
    return std::make_shared<const Sprite>(Sprite{name});
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::AppOpen: return "AppOpen";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded";
    }
    return "?";
}

const char* AppStateName(AppState state) { return state == AppState::Foreground ? "Foreground" : "Background"; }

std::string AdError::ToString() const { return fmt::format("Code: {}, Message: {}", code, message); }

std::string ResponseInfo::ToString() const {
    return fmt::format("{{ResponseId: {}, Adapter: {}, Picture: {}}}", responseId, adapter, picture);
}

// ---------------------------------------------------------------------------------------------
// AdsState

AdsState::AdsState() : engine(&Engine::Current()) { engine->AddSystem(this); }
// Uses the engine remembered at construction, so the system leaves the same engine it joined,
// whichever is current now.
AdsState::~AdsState() { engine->RemoveSystem(this); }

void AdsState::At(double due, std::function<void()> fn) { timed.push_back({due, timedOrder++, std::move(fn)}); }

void AdsState::BeginFrame() {
    double now = Now();
    // Answers in request order; an answer may make new requests, which wait for a later frame.
    std::vector<Timed> ready;
    // The due entries leave the queue before any of them runs, because a callback may call At and
    // grow the vector. Entries with different due times can ripen in the same frame; the sort
    // below puts them back into the order they were made.
    auto split = std::stable_partition(timed.begin(), timed.end(), [now](const Timed& t) { return t.due > now; });
    std::move(split, timed.end(), std::back_inserter(ready));
    timed.erase(split, timed.end());
    std::sort(ready.begin(), ready.end(), [](const Timed& a, const Timed& b) { return a.order < b.order; });
    for (auto& t : ready) t.fn();

    if (!showing) return;
    // Measured from the moment of opening, so slow frames do not stretch the ad. Rounding up shows
    // 4.2 seconds left as 5 and 0.3 as 1; zero is not displayed, since the ad finishes there.
    double left = settings.countdownSeconds - (now - shownAt);
    if (left <= 0.0) {
        FinishShowing(true);
        return;
    }
    if (countdown) countdown->SetText(std::to_string(static_cast<int>(std::ceil(left))));
}

void AdsState::OpenOverlay(const AdPtr& ad) {
    showing = ad;
    shownAt = Now();
    auto* root = GameObject::Create("AdOverlay");
    root->SetLayer(5);
    root->AddComponent<Canvas>()->SetSortingOrder(kOverlaySortingOrder);
    root->AddComponent<RectTransform>();
    Object::DontDestroyOnLoad(root);

    // A screen of another shape than the picture's shows black bars, not the game beneath.
    auto* backdrop = Box("Backdrop", root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* black = backdrop->AddComponent<Image>();
    black->SetColor(Color::black);
    black->SetRaycastTarget(false);

    auto* picture = Box("Picture", root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* image = picture->AddComponent<Image>();
    image->SetSprite(Picture(ad->GetResponseInfo().picture));
    image->SetPreserveAspect(true);
    // The click listener holds the ad weakly, so the overlay's button does not prolong the ad's
    // life; the showing pointer does that while the ad is up.
    std::weak_ptr<Ad> weak = ad;
    picture->AddComponent<Button>()->onClick.AddListener([weak] {
        if (auto a = weak.lock()) a->OnAdClicked.Invoke();
    });

    auto* count = Box("Countdown", root->transform(), {0, 1}, {0, 1}, {110, -80}, {160, 100});
    auto* text = count->AddComponent<Text>();
    text->SetFontSize(56);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetRaycastTarget(false);
    text->SetText(std::to_string(static_cast<int>(std::ceil(settings.countdownSeconds))));
    countdown = text;

    auto* close = Box("ButtonClose", root->transform(), {1, 1}, {1, 1}, {-90, -80}, {120, 120});
    close->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.8f});
    // Present from the start of the ad; closing this way counts as not completed, so a rewarded ad
    // gives nothing.
    close->AddComponent<Button>()->onClick.AddListener([] { MobileAds::CloseShowing(); });
    auto* label = Box("Text", close->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* x = label->AddComponent<Text>();
    x->SetText("X");
    x->SetFontSize(56);
    x->SetAlignment(TextAnchor::MiddleCenter);
    x->SetRaycastTarget(false);
    overlay = root;
}

void AdsState::CloseOverlay() {
    if (overlay) {
        overlay->SetActive(false);  // off the screen now; gone at the end of the frame
        overlay->SetName("AdOverlay (closed)");  // a next ad's overlay is the one found by name
        Object::Destroy(overlay.get());
    }
    overlay = nullptr;
    countdown = nullptr;
    showing = nullptr;
}

// The local pointer keeps the ad alive once CloseOverlay has cleared showing. Finish comes after
// that, so its callbacks find the screen free and can show the next ad.
void AdsState::FinishShowing(bool completed) {
    AdPtr ad = showing;
    CloseOverlay();
    if (ad) ad->Finish(completed);
}

// ---------------------------------------------------------------------------------------------
// Ad

bool Ad::CanShowAd() const { return !shown_ && !destroyed_ && !AdsState::Get().showing; }

void Ad::Show() { Show(nullptr); }

void Ad::Show(std::function<void(const Reward&)> onReward) {
    // A refusal raises the failed event and changes nothing else. Code 2 is a destroyed ad; code 1
    // is one shown before, or one that must wait for another ad to end.
    if (!CanShowAd()) {
        AdError error{destroyed_ ? 2 : 1,
                      destroyed_ ? "The ad was destroyed." : shown_ ? "The ad was already shown." : "Another ad is showing."};
        OnAdFullScreenContentFailed.Invoke(error);
        return;
    }
    // Set before the overlay opens and never cleared: each ad can be shown once, and a new showing
    // needs a new Load.
    shown_ = true;
    showing_ = true;
    // For other formats the callback is dropped, so Finish has no reward to give.
    if (format_ == AdFormat::Rewarded) onReward_ = std::move(onReward);
    // The overlay is in place before the events below go out, so a handler that closes the ad
    // finds it showing.
    AdsState::Get().OpenOverlay(shared_from_this());
    OnAdFullScreenContentOpened.Invoke();
    OnAdImpressionRecorded.Invoke();
    OnAdPaid.Invoke(AdValue{0, "USD"});  // a house ad earns nothing
}

void Ad::Finish(bool completed) {
    showing_ = false;
    // Moved out first, so the reward can be given only once, whatever its callback does with the
    // ad. It is given before the closed event.
    auto reward = std::move(onReward_);
    onReward_ = nullptr;
    if (completed && reward) reward(Reward{"coin", 1.0});
    OnAdFullScreenContentClosed.Invoke();
}

void Ad::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    onReward_ = nullptr;
    // An ad can outlive the engine, and AdsState::Get() needs one. The overlay is closed directly,
    // not through FinishShowing, so destroying an ad on screen gives no reward and raises no
    // closed event.
    if (showing_ && Engine::Exists()) {
        showing_ = false;
        auto& state = AdsState::Get();
        if (state.showing.get() == this) state.CloseOverlay();
    }
}

// ---------------------------------------------------------------------------------------------
// MobileAds

void MobileAds::Configure(AdNetworkSettings settings) {
    // The conditions here are negated comparisons so that NaN, which compares false with
    // everything, is replaced as well. A fill rate of 1.5 becomes 1.0, and a countdown of 0
    // becomes 5 seconds.
    if (!(settings.fillRate >= 0.0 && settings.fillRate <= 1.0)) {
        Log::Warning("[Ads] Fill rate {} is outside 0..1; every request is filled", settings.fillRate);
        settings.fillRate = 1.0;
    }
    if (!(settings.loadDelaySeconds >= 0.0)) settings.loadDelaySeconds = 1.0;
    if (!(settings.countdownSeconds > 0.0)) settings.countdownSeconds = 5.0;
    // Load takes an index modulo the number of pictures, so an empty list is replaced by the
    // default one.
    if (settings.pictures.empty()) settings.pictures = AdNetworkSettings{}.pictures;
    AdsState::Get().settings = std::move(settings);
}

const AdNetworkSettings& MobileAds::settings() { return AdsState::Get().settings; }

void MobileAds::SetiOSAppPauseOnBackground(bool) {}  // nothing pauses on the desktop
void MobileAds::SetRaiseAdEventsOnMainThread(bool) {}  // always so: the service runs on the main thread

void MobileAds::SetRequestConfiguration(RequestConfiguration configuration) {
    AdsState::Get().request = std::move(configuration);
}
const RequestConfiguration& MobileAds::requestConfiguration() { return AdsState::Get().request; }

void MobileAds::Initialize(InitCallback onComplete) {
    auto& state = AdsState::Get();
    state.At(AdsState::Now(), [onComplete = std::move(onComplete)] {
        AdsState::Get().initialized = true;
        const std::vector<AdapterStatus> status = {{"HouseAds", "Ready"}};
        if (onComplete) onComplete(&status);
    });
}

bool MobileAds::initialized() { return AdsState::Get().initialized; }

void MobileAds::Load(AdFormat format, std::string unitId, LoadCallback onLoaded) {
    auto& state = AdsState::Get();
    // Evenly spread fills: request n is filled when it carries the running share past a whole.
    uint64_t n = state.requests++;
    double rate = state.settings.fillRate;
    // At a rate of 0.3 the running share after four requests is 1.2, up from 0.9, so the fourth is
    // filled; the seventh (2.1) and the tenth (3.0) follow. A rate of 1 fills each request and 0
    // fills none. The small addition keeps a product that rounding left just under a whole number
    // from missing its turn.
    bool filled = std::floor(static_cast<double>(n + 1) * rate + 1e-9) > std::floor(static_cast<double>(n) * rate + 1e-9);
    std::string picture;
    if (filled) {
        picture = state.settings.pictures[state.nextPicture % state.settings.pictures.size()];
        // Moves on only for a filled request, so unfilled ones do not skip pictures.
        ++state.nextPicture;
    }
    ++state.pending;
    state.At(AdsState::Now() + state.settings.loadDelaySeconds,
             [format, unitId = std::move(unitId), onLoaded = std::move(onLoaded), filled, picture, n]() mutable {
                 // Counted down before the callback, so pendingLoads() asked from there no longer
                 // includes this request. The fill and the picture were settled when the request
                 // was made; a later Configure does not change them.
                 --AdsState::Get().pending;
                 if (!onLoaded) return;
                 if (!filled) {
                     onLoaded(nullptr, AdError{3, "No fill."});
                     return;
                 }
                 ResponseInfo info{fmt::format("house-{}", n + 1), "HouseAds", picture};
                 // The service keeps no pointer to a loaded ad until it is shown; the receiver has
                 // to hold it.
                 onLoaded(std::make_shared<Ad>(format, std::move(unitId), std::move(info)), std::nullopt);
             });
}

int MobileAds::pendingLoads() { return AdsState::Get().pending; }

AdPtr MobileAds::showing() { return AdsState::Get().showing; }

void MobileAds::CloseShowing() {
    auto& state = AdsState::Get();
    if (state.showing) state.FinishShowing(false);
}

void MobileAds::SetAppState(AppState appState) {
    auto& state = AdsState::Get();
    // Stored before the event, so a handler that asks for the state gets the new one. The event is
    // raised even when the state is unchanged.
    state.appState = appState;
    state.appStateChanged.Invoke(appState);
}

AppState MobileAds::appState() { return AdsState::Get().appState; }
Event<AppState>& MobileAds::appStateChanged() { return AdsState::Get().appStateChanged; }

void MobileAds::OpenAdInspector() {
    auto& state = AdsState::Get();
    Log::Info("[Ads] Inspector: network HouseAds, initialised {}, fill rate {}, load delay {} s, countdown {} s, "
              "{} request(s) waiting, showing {}",
              state.initialized, state.settings.fillRate, state.settings.loadDelaySeconds,
              state.settings.countdownSeconds, state.pending,
              state.showing ? AdFormatName(state.showing->format()) : "nothing");
}

}  // namespace kv
