// A new engine is a new run: every value the game keeps for a run starts from its default,
// with nothing reset by hand.
#include "game/ads/GoogleMobileAdsController.h"
#include "game/ads/RewardedAdManager.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/MenuManager.h"
#include "game/lights/EnviroLightManager.h"
#include "game/lights/LampController.h"
#include "game/navigation/GPSNode.h"
#include "game/navigation/GPSTool.h"
#include "game/online/PlayFabManager.h"
#include "game/remote/AdsManager.h"
#include "game/remote/BannerDownloader.h"
#include "game/remote/FirebaseManager.h"
#include "game/settings/SoundManager.h"
#include "game/settings/UIThemeManager.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "platform/account.h"
#include "platform/multiplayer.h"
#include "platform/remote.h"
#include "tests/support/GameFixture.h"
#include "tools/world/POITool.h"

#include <functional>

namespace kv::test {
namespace {

// One value kept for a run: how to move it off its default and how to recognise that default. The
// change is handed an object of the running engine, because some values point at an object or a
// component and need a real one; the plain flags and numbers ignore it.
struct RunValueCase {
    const char* name;
    std::function<void(GameObject* live)> change;  ///< away from the default, in the first run
    // Asked twice, and must answer false after the change and true in the next engine. A check
    // that cannot tell the two apart therefore fails the test.
    std::function<bool()> isDefault;
};

// Defaults are not all zero or false: the send rate starts at 20 and the steering wheel's largest
// angle at 540, so clearing everything to zero would not pass. LinkEdits has no plain assignment
// here; its row adds a GPSNode and destroys it at once, which moves the count. A row that covers
// several values, such as the four GameInput amounts, is at its default only when they all are.
const RunValueCase kRunValues[] = {
    {"MenuManager::isInitialized", [](GameObject*) { MenuManager::isInitialized = true; }, [] { return !MenuManager::isInitialized; }},
    {"CharacterMenu::isInitialized", [](GameObject*) { CharacterMenu::isInitialized = true; }, [] { return !CharacterMenu::isInitialized; }},
    {"PlayFabManager::isInitialized", [](GameObject*) { PlayFabManager::isInitialized = true; }, [] { return !PlayFabManager::isInitialized; }},
    {"GoogleMobileAdsController::_isInitialized", [](GameObject*) { GoogleMobileAdsController::_isInitialized = true; },
     [] { return !GoogleMobileAdsController::_isInitialized; }},
    {"AdsManager::isInitialized", [](GameObject*) { AdsManager::isInitialized = true; }, [] { return !AdsManager::isInitialized; }},
    {"LampController::LampuOn", [](GameObject*) { LampController::LampuOn = true; }, [] { return !LampController::LampuOn; }},
    {"Network::automaticallySyncScene", [](GameObject*) { Network::automaticallySyncScene = true; },
     [] { return !Network::automaticallySyncScene; }},
    {"Network::sendRate", [](GameObject*) { Network::sendRate = 5; }, [] { return Network::sendRate == 20; }},
    {"GameInput amounts", [](GameObject*) { GameInput::accelAmount = 1.0f; GameInput::steerAmount = -1.0f; GameInput::brakeAmount = 0.5f; GameInput::handbrakeAmount = 1.0f; },
     [] { return GameInput::accelAmount == 0.0f && GameInput::steerAmount == 0.0f && GameInput::brakeAmount == 0.0f && GameInput::handbrakeAmount == 0.0f; }},
    {"GameInput buttons", [](GameObject*) { GameInput::Jump = GameInput::Brake = GameInput::Wheelie = true; },
     [] { return !GameInput::Jump && !GameInput::Brake && !GameInput::Wheelie; }},
    {"Setir::maxAngle", [](GameObject*) { Setir::maxAngle = 90.0f; }, [] { return Setir::maxAngle == 540.0f; }},
    {"Setir::wheelAngle", [](GameObject*) { Setir::wheelAngle = 120.0f; }, [] { return Setir::wheelAngle == 0.0f; }},
    {"POITool::GlobalParentTarget", [](GameObject* live) { POITool::GlobalParentTarget = live; }, [] { return POITool::GlobalParentTarget == nullptr; }},
    {"GPSTool::GlobalParentTarget", [](GameObject* live) { GPSTool::GlobalParentTarget = live; }, [] { return GPSTool::GlobalParentTarget == nullptr; }},
    {"GPSNode::LinkEdits", [](GameObject* live) { live->AddComponent<GPSNode>(); Object::DestroyImmediate(live->GetComponent<GPSNode>()); },
     [] { return GPSNode::LinkEdits() == 0; }},
    {"UIThemeManager::Instance", [](GameObject* live) { UIThemeManager::Instance = live->AddComponent<UIThemeManager>(); },
     [] { return UIThemeManager::Instance == nullptr; }},
    {"SoundManager::current", [](GameObject* live) { SoundManager::current = live->AddComponent<SoundManager>(); },
     [] { return SoundManager::current == nullptr; }},
    {"EnviroLightManager::Instance", [](GameObject* live) { EnviroLightManager::Instance = live->AddComponent<EnviroLightManager>(); },
     [] { return EnviroLightManager::Instance == nullptr; }},
    {"FirebaseManager::Instance", [](GameObject* live) { FirebaseManager::Instance = live->AddComponent<FirebaseManager>(); },
     [] { return FirebaseManager::Instance == nullptr; }},
    {"BannerDownloader::Instance", [](GameObject* live) { BannerDownloader::Instance = live->AddComponent<BannerDownloader>(); },
     [] { return BannerDownloader::Instance == nullptr; }},
    {"Account settings", [](GameObject*) { Account::Configure({"http://127.0.0.1:9", "title", 1.0, {}}); },
     [] { return Account::settings().serverUrl.empty() && Account::settings().titleId.empty(); }},
    {"RemoteService settings", [](GameObject*) { RemoteSettings s; s.serverUrl = "http://127.0.0.1:9"; RemoteService::Configure(s); },
     [] { return RemoteService::settings().serverUrl.empty(); }},
};

// Adds nothing to GameFixture; it only gives these tests their own name. The first test uses the
// engine the fixture already has as its first run.
class FreshRunTest : public GameFixture {};

TEST_F(FreshRunTest, EveryRunValueChangedInOneRunIsAtItsDefaultInTheNext) {
    // Each row gets an object of its own, so the components added by different rows never share
    // one. All changes are made before the first check, so a row that undid another's change would
    // be noticed.
    for (const auto& c : kRunValues) c.change(GameObject::Create("Live"));
    // Without this pass, a change that had no effect would let the last loop succeed without
    // proving anything.
    for (const auto& c : kRunValues) EXPECT_FALSE(c.isDefault()) << c.name << " did not change in the first run";
    // The second run begins here, with no preferences store passed in. Nothing between the changes
    // and this call puts a value back, so the defaults found below come from starting the engine.
    StartEngine(nullptr);
    // Counted before the checks below read the values, so those reads cannot affect the number. It
    // also covers values that have no row in the table.
    EXPECT_EQ(RunValuesInUse(*engine), 0u) << "the new engine inherited values of the last one";
    for (const auto& c : kRunValues) EXPECT_TRUE(c.isDefault()) << c.name;
}

// The same rule through a real boot: here the game's own start-up moves the values, not the table.
TEST_F(FreshRunTest, ARelaunchedGameRunsItsFirstRunStepsAgain) {
    BootAndWait();
    // These first checks give the later ones their meaning: a flag found false after the relaunch
    // says something only if the first boot had set it.
    EXPECT_TRUE(MenuManager::isInitialized);
    EXPECT_TRUE(CharacterMenu::isInitialized);
    EXPECT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_NE(RewardedAdManager::Instance(), nullptr);
    // Shows that the count does rise in a game that has booted. The zero expected in the test
    // above would mean little if it never did.
    EXPECT_GT(RunValuesInUse(*engine), 0u);

    Relaunch(nullptr);
    // Looked at between the relaunch and the second boot, the only point where the defaults can be
    // seen, because booting sets the flags and instances again.
    EXPECT_FALSE(MenuManager::isInitialized);
    EXPECT_FALSE(CharacterMenu::isInitialized);
    EXPECT_EQ(LoadingManager::Instance(), nullptr);
    EXPECT_EQ(RewardedAdManager::Instance(), nullptr);
    BootAndWait();
    // A second boot has to reach the same state as the first, with the flag set and a loading
    // manager present again.
    EXPECT_TRUE(MenuManager::isInitialized);
    EXPECT_NE(LoadingManager::Instance(), nullptr);
}

}  // namespace
}  // namespace kv::test
