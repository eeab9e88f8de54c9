/*
 * Runs the start-up screen and the two scene changes as coroutines on one object that outlives the
 * scenes. Start-up is a timed ramp with no load behind it. For the play scene, LoadPlaySequence
 * only records the real progress, while Update turns it into the displayed figure and closes the
 * panel at 100. The menu load uses no panel, just the fade and an ad. All fades share one handle,
 * so a new fade replaces the running one.
 */
#include "game/flow/LoadingManager.h"

#include "game/ads/AppOpen.h"
#include "game/ads/Interstitial.h"

#include <cmath>

namespace kv {

namespace {
constexpr float kStartUpSeconds = 8.0f;

/// The start-up status line for a whole percentage; empty keeps the line as it is.
const char* StatusFor(int p) {
    // Tested from the highest threshold down, so the first match wins: 70 gives "Please wait..."
    // and 0 gives no text.
    if (p >= 98) return "Complete";
    if (p >= 68) return "Please wait...";
    if (p >= 34) return "Preparing...";
    if (p >= 1) return "Loading...";
    return nullptr;
}

std::string Percent(float fill) { return std::to_string(static_cast<int>(std::trunc(fill * 100.0f))) + "%"; }
}  // namespace

void LoadingManager::Awake() {
    claimed_ = ClaimInstance(instance_, this);
    if (!claimed_) return;
    // The load sequences run on this object and must survive the scene they replace; otherwise
    // they would stop halfway through.
    DontDestroyOnLoad(gameObject());
}

void LoadingManager::Start() {
    // A copy that lost the claim must not run a second start-up.
    if (!claimed_) return;
    StartCoroutine(StartUp());
}

Sequence LoadingManager::StartUp() {
    // Without GoogleAds both placements stay as they were, and an empty one is skipped where its
    // ad would be shown.
    if (GoogleAds) {
        appOpen = GoogleAds->GetComponent<AppOpen>();
        interstitial = GoogleAds->GetComponent<Interstitial>();
        GoogleAds->SetActive(true);
    }
    co_await StartUpProgress();
}

Sequence LoadingManager::StartUpProgress() {
    ScreenFadeOut(1.0f);
    if (LoadingPanel) LoadingPanel->SetActive(true);
    float start = circle ? circle->fillAmount() : 0.0f;
    const float target = 1.0f;
    float elapsed = 0.0f;
    while (elapsed < kStartUpSeconds) {
        // Starts from the ring's present fill, not from zero. From 0, after 4 of the 8 seconds,
        // the fill is 0.5 and the line reads "Preparing...".
        float fill = start + (target - start) * Mathf::Clamp(elapsed / kStartUpSeconds, 0.0f, 1.0f);
        if (circle) circle->SetFillAmount(fill);
        elapsed += Time::deltaTime();
        int p = static_cast<int>(std::trunc(fill * 100.0f));
        if (const char* status = StatusFor(p); status && loadingInfo) loadingInfo->SetText(status);
        if (percent) percent->SetText(std::to_string(p) + "%");
        co_await NextFrame();
    }
    if (circle) circle->SetFillAmount(1.0f);
    if (appOpen) appOpen->ShowAd();
    if (LoadingPanel) LoadingPanel->SetActive(false);
    ScreenFadeOut(0.5f);
    co_await Wait(0.5f);
}

void LoadingManager::Update() {
    if (!prossesLoading) return;
    // The text shows the previous frame's fill, as the ring moves after it.
    if (percent && circle) percent->SetText(Percent(circle->fillAmount()));
    m_Time += ProgressLerpSpeed * Time::deltaTime();
    // The ramp scales the real progress: at m_Time 0.5 a load of 60 shows 30. At the default speed
    // of 0.3 the ramp needs about 3.3 seconds, so even an instant load is displayed that long.
    CurrentLerpPercentage = ActualLoadPercentage * Mathf::Clamp(m_Time, 0.0f, 1.0f);
    if (circle) circle->SetFillAmount(CurrentLerpPercentage / 100.0f);
    // The status line follows this ramp too: the start-up's "Complete" must not sit beside a bar at 2 %.
    int p = static_cast<int>(std::trunc(CurrentLerpPercentage));
    if (const char* status = StatusFor(p); status && loadingInfo) loadingInfo->SetText(status);
    // Reached only when the load has reported 100 and the ramp is full. Clearing prossesLoading
    // makes Update idle until the next LoadPlay.
    if (CurrentLerpPercentage >= 100.0f) {
        if (circle) circle->SetFillAmount(0.0f);
        if (percent) percent->SetText("0%");
        prossesLoading = false;
        if (LoadingPanel) LoadingPanel->SetActive(false);
        ScreenFadeOut(1.0f);
    }
}

void LoadingManager::LoadPlay() { StartCoroutine(LoadPlaySequence()); }
void LoadingManager::LoadMenu() { StartCoroutine(LoadMenuSequence()); }

Sequence LoadingManager::LoadPlaySequence() {
    // The counters are reset before the flag is raised, so Update cannot finish at once on the
    // last load's 100.
    CurrentLerpPercentage = 0;
    m_Time = 0;
    ActualLoadPercentage = 0;
    prossesLoading = true;
    if (LoadingPanel) LoadingPanel->SetActive(true);
    if (loadingInfo) loadingInfo->SetText(StatusFor(1));
    auto load = SceneManager::LoadSceneAsync("play");
    load->allowSceneActivation = true;
    while (!load->isDone()) {
        // Progress of 0.9 counts as full: 0.45 becomes 50, and anything from 0.9 up is held at
        // 100.
        ActualLoadPercentage = Mathf::Clamp(load->progress() / 0.9f, 0.0f, 1.0f) * 100.0f;
        co_await NextFrame();
    }
    // The loop may end before it has seen full progress; without this line Update might never
    // reach 100 and the panel would stay open.
    ActualLoadPercentage = 100.0f;
}

Sequence LoadingManager::LoadMenuSequence() {
    auto load = SceneManager::LoadSceneAsync("menu");
    if (interstitial) interstitial->ShowAd();
    ScreenFadeIn(1.0f);
    while (!load->isDone()) co_await NextFrame();
    ScreenFadeOut(1.0f);
}

// One fade at a time: a fade-out started while a fade-in still runs (a menu that loads in
// under a second) would otherwise fight it every frame and hold the screen opaque for good.
void LoadingManager::ScreenFadeIn(float speed) {
    StopCoroutine(fade_);
    fade_ = StartCoroutine(FadeIn(speed));
}

void LoadingManager::ScreenFadeOut(float speed) {
    StopCoroutine(fade_);
    fade_ = StartCoroutine(FadeOut(speed));
}

Sequence LoadingManager::FadeOut(float speed) {
    // Starts opaque whatever the alpha was, so a fade-in cut short at 0.4 jumps to 1 before
    // clearing. Speed is alpha per second: 1 takes about one second, 0.5 about two.
    SetFadeAlpha(1.0f);
    while (FadeAlpha() > 0.0f) {
        SetFadeAlpha(FadeAlpha() - Time::deltaTime() * speed);
        co_await NextFrame();
    }
}

Sequence LoadingManager::FadeIn(float speed) {
    SetFadeAlpha(0.0f);
    while (FadeAlpha() < 1.0f) {
        SetFadeAlpha(FadeAlpha() + Time::deltaTime() * speed);
        co_await NextFrame();
    }
}

// Reads as clear without a fade picture, which lets FadeOut end at once.
float LoadingManager::FadeAlpha() const { return screenFade ? screenFade->color().a : 0.0f; }

void LoadingManager::SetFadeAlpha(float alpha) {
    if (!screenFade) return;
    Color c = screenFade->color();
    c.a = alpha;
    screenFade->SetColor(c);
}

void LoadingManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("LoadPlay", this, &LoadingManager::LoadPlay);
    inspector.Bind("LoadMenu", this, &LoadingManager::LoadMenu);
    inspector.Bind("ScreenFadeIn", this, &LoadingManager::ScreenFadeIn);
    inspector.Bind("ScreenFadeOut", this, &LoadingManager::ScreenFadeOut);
}

}  // namespace kv
