#pragma once
// Owns every transition between the menu and the play scene and the start-up screen: the
// full-screen fade, the loading panel with its ring, percentage and status line, and the two
// transition ads. One instance lives for the whole run; a later copy destroys itself.
#include "platform/engine.h"
#include "platform/ui.h"

namespace kv {

class AppOpen;
class Interstitial;

class LoadingManager : public Component {
public:
    static LoadingManager* Instance() { return instance_.get(); }

    Ref<GameObject> GoogleAds;      ///< carries the app-open and interstitial placements; may be missing
    Ref<AppOpen> appOpen;           ///< taken from GoogleAds at start
    Ref<Interstitial> interstitial; ///< taken from GoogleAds at start
    Ref<GameObject> LoadingPanel;
    Ref<Image> circle;              ///< progress ring, fill 0..1
    Ref<Text> percent;              ///< "<n>%"
    Ref<Text> loadingInfo;          ///< status line
    float ProgressLerpSpeed = 0.3f; ///< play-load ramp, per second
    float ActualLoadPercentage = 0; ///< real load progress of the play scene, 0..100
    float CurrentLerpPercentage = 0;///< displayed progress, 0..100
    float m_Time = 0;               ///< ramp parameter of the displayed progress
    bool prossesLoading = false;    ///< a play-scene load is being displayed
    Ref<Image> screenFade;          ///< its alpha is the fade: 1 opaque, 0 clear

    void Awake() override;
    void Start() override;
    void Update() override;

    void LoadPlay();
    void LoadMenu();
    void ScreenFadeIn(float speed);
    void ScreenFadeOut(float speed);

    void Inspect(Inspector& inspector) override;

private:
    Sequence StartUp();
    Sequence StartUpProgress();
    Sequence LoadPlaySequence();
    Sequence LoadMenuSequence();
    Sequence FadeIn(float speed);
    Sequence FadeOut(float speed);
    void SetFadeAlpha(float alpha);
    float FadeAlpha() const;

    static inline const PerRun<Ref<LoadingManager>> instance_;
    bool claimed_ = false;
    SequenceHandle fade_;

    static constexpr auto inspected = InspectList(
        InspectField("GoogleAds", &LoadingManager::GoogleAds),
        InspectField("LoadingPanel", &LoadingManager::LoadingPanel),
        InspectField("circle", &LoadingManager::circle),
        InspectField("percent", &LoadingManager::percent),
        InspectField("loadingInfo", &LoadingManager::loadingInfo),
        InspectField("ProgressLerpSpeed", &LoadingManager::ProgressLerpSpeed),
        InspectField("ActualLoadPercentage", &LoadingManager::ActualLoadPercentage),
        InspectField("CurrentLerpPercentage", &LoadingManager::CurrentLerpPercentage),
        InspectField("m_Time", &LoadingManager::m_Time),
        InspectField("prossesLoading", &LoadingManager::prossesLoading),
        InspectField("screenFade", &LoadingManager::screenFade));
};

}  // namespace kv
