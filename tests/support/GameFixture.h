#pragma once
// The real content on a headless engine: the game as a player launches it.
#include "app/console/Console.h"
#include "content/Content.h"
#include "game/ads/GoogleMobileAdsController.h"
#include "platform/ads.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/MenuManager.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace kv::test {

class GameFixture : public SceneFixture {
protected:
    GameFixture() { NewProcess(); }

    /// What a fresh launch of the app starts from (the per-run values come fresh with the engine).
    /// The ad network fills nothing and consent is answered, so that no overlay covers the
    /// menu; tests of the ads turn them on with UseAds.
    /// `answerConsent` false leaves the consent form to be answered, as on a real first run.
    void NewProcess(bool answerConsent = true) {
        AdNetworkSettings none;
        none.fillRate = 0.0;
        MobileAds::Configure(none);
        if (answerConsent) ConsentInformation::Record(true);
        RegisterContent();
    }
    /// The house network as it ships: 1 s to load, every request filled, a 5 s countdown.
    static void UseAds(double fillRate = 1.0) {
        AdNetworkSettings settings;
        settings.fillRate = fillRate;
        MobileAds::Configure(settings);
    }
    /// Restarts "the app" on the given store.
    void Relaunch(std::unique_ptr<PreferenceStore> prefs) {
        StartEngine(std::move(prefs));
        NewProcess();
    }

    void Boot() { ASSERT_TRUE(engine->LoadSceneNow("Menu")); }
    /// Boots and lets the start-up screen finish (8 s of progress, then the 2 s fade).
    void BootAndWait() {
        Boot();
        engine->RunFor(10.6);
    }
    /// Loads the play scene directly in the given mode (empty: the key absent).
    void OpenPlay(std::string_view mode) {
        if (mode.empty()) Prefs().DeleteKey("GameType");
        else Prefs().SetString("GameType", mode);
        ASSERT_TRUE(engine->LoadSceneNow("Play"));
        engine->Tick();
    }

    /// Runs a console script on this engine; returns the JSON lines it printed.
    std::vector<nlohmann::json> RunScript(const std::string& script) {
        std::ostringstream out;
        std::istringstream in(script);
        Console(*engine, out).Run(in);
        std::vector<nlohmann::json> lines;
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    static GameObject* At(const std::string& path) { return Console::Resolve(path); }
    template <class T>
    static T* Get(const std::string& path) {
        GameObject* go = At(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    bool Active(const std::string& path) const {
        GameObject* go = At(path);
        return go && go->activeInHierarchy();
    }
    bool Tap(const std::string& path) {
        GameObject* go = At(path);
        return go && UiPointer::Click(go);
    }
};

}  // namespace kv::test
