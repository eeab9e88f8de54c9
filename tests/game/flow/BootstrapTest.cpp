/*
 * Covers what happens between opening a scene and having a usable truck in it. The tests write
 * preferences such as the truck, the control scheme or the far clip distance, open the play scene
 * in a given mode or boot the menu, and then inspect the object tree. In offline play the spawned
 * truck is handed to the managers that need it, while online play and an unset mode leave the
 * scene without one. The preferences must be in place before the scene opens.
 */
#include "tests/support/GameFixture.h"

#include "game/cameras/CameraController.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneSetup.h"
#include "game/flow/VehicleManager.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/TeleportManager.h"
#include "game/online/VehicleNetwork.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/EngineSound.h"
#include "platform/multiplayer.h"
#include "platform/rendering.h"
#include "platform/vehicle_physics.h"

namespace kv {
namespace {

class Bootstrap : public test::GameFixture {
protected:
    // Lives under the "Offline" half, so it is of use only in tests that open the scene in that
    // mode.
    GameManager* gameManager() { return Get<GameManager>("Offline/GameManager"); }
};

TEST_F(Bootstrap, OfflineSpawnPlacesTheChosenTruckAndHandsItOver) {
    OpenPlay("Offline");
    EXPECT_TRUE(Active("Offline") && Active("CanvasOffline"));
    // activeSelf reads the object's own switch, so the half itself must be off, whatever its
    // parents are.
    EXPECT_FALSE(At("Online")->activeSelf());
    EXPECT_FALSE(At("CanvasOnline")->activeSelf());

    auto players = GameObject::FindGameObjectsWithTag("Player");
    // An assertion, since the next line indexes the list.
    ASSERT_EQ(players.size(), 1u);
    GameObject* truck = players[0];
    EXPECT_EQ(truck->name(), "Truck_0");
    EXPECT_EQ(gameManager()->Player.get(), truck);
    // Compared exactly: the truck must stand on the spawn point itself, not merely near it.
    EXPECT_EQ(truck->transform()->position(), At("Offline/Spawnpoint")->transform()->position());
    EXPECT_EQ(Get<ButtonManager>("Managers/ButtonManager")->Player.get(), truck);
    // The camera follows a transform, whereas the other receivers hold the truck's game object.
    EXPECT_EQ(Get<CameraController>("CameraController")->Player.get(), truck->transform());
    EXPECT_EQ(Get<TeleportManager>("Managers/TeleportManager")->Player.get(), truck);
    EXPECT_EQ(Get<GPSManager>("Managers/GPSManager")->Player.get(), truck);
    EXPECT_EQ(Get<CameraMinimap>("MinimapCamera")->Player.get(), truck);
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol"));
    auto* engineSound = truck->GetComponentInChildren<EngineSound>();
    ASSERT_NE(engineSound, nullptr);
    EXPECT_EQ(engineSound->cameraController.get(), Get<CameraController>("CameraController"))
        << "the engine sound follows the play scene's camera rig";

    // Offline the truck keeps its sound and loses its network parts.
    EXPECT_FALSE(At("Truck_0/Online")->activeSelf());
    EXPECT_FALSE(truck->GetComponent<NetworkView>()->enabled());
    EXPECT_FALSE(truck->GetComponent<VehicleNetwork>()->enabled());
    EXPECT_TRUE(At("Truck_0/Audio")->activeSelf());
    EXPECT_TRUE(truck->GetComponent<VehicleAudio>()->enabled());
}

// An object tagged "Player" that exists before the scene opens suppresses the spawn. The count
// stays at one and the game manager's own reference stays null.
TEST_F(Bootstrap, TruckAlreadyInTheSceneIsUsedAndNothingIsWired) {
    auto* placed = GameObject::Create("HandPlaced");
    placed->SetTag("Player");
    // Opening the play scene would otherwise destroy the object before the spawner could find it.
    Object::DontDestroyOnLoad(placed);
    OpenPlay("Offline");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(gameManager()->Player, nullptr);
    // Not handed over by the spawner: the button forwarder finds it by its tag itself.
    EXPECT_EQ(Get<ButtonManager>("Managers/ButtonManager")->Player, placed);
    EXPECT_TRUE(Active("CanvasOffline/PanelKontrol"));
}

// An index of 7 lies past the end of the truck list. The spawner logs it and uses index 0, so a
// bad stored value still gives a playable scene.
TEST_F(Bootstrap, StoredTruckOutsideTheListFallsBackToTheFirst) {
    Prefs().SetInt("VehicleID", 7);
    OpenPlay("Offline");
    EXPECT_TRUE(Logged("Stored VehicleID 7 is outside"));
    ASSERT_NE(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Truck_0");
}

TEST_F(Bootstrap, OnlineModeSwitchesOnTheOnlineHalfAndSpawnsNothingOffline) {
    OpenPlay("Online");
    EXPECT_TRUE(Active("Online") && Active("CanvasOnline"));
    EXPECT_FALSE(At("Offline")->activeSelf());
    EXPECT_FALSE(At("CanvasOffline")->activeSelf());
    // Nothing carries the player tag right after opening, so code that runs in online mode has to
    // cope with having no truck at first.
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

TEST_F(Bootstrap, AbsentGameTypeTouchesNeitherHalf) {
    OpenPlay("");
    // All four roots are saved switched off, and with no mode chosen nothing switches them on.
    for (const char* half : {"Offline", "Online", "CanvasOffline", "CanvasOnline"})
        EXPECT_FALSE(At(half)->activeSelf()) << half << " keeps its saved state";
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);

    // A truck made in that state keeps its network parts as its template has them.
    GameObject* truck = Instantiate(*Resources::Load<Template>("Vehicle/Truck_0"));
    EXPECT_TRUE(At("Truck_0/Online")->activeSelf());
    EXPECT_TRUE(truck->GetComponent<NetworkView>()->enabled());
    EXPECT_TRUE(truck->GetComponent<VehicleNetwork>()->enabled());
}

// "Tilt" shows neither control, while an absent or unknown value falls back to the wheel.
// Lower-case "arrow" counts as unknown and therefore gives the wheel, not the arrows.
TEST_F(Bootstrap, SteeringControlsFollowTheStoredScheme) {
    struct Case {
        const char* scheme;  // nullptr: the key absent
        bool wheel, arrows;
    };
    const Case cases[] = {
        {"Steer", true, false}, {"Arrow", false, true}, {"Tilt", false, false},
        {nullptr, true, false}, {"arrow", true, false},  // the comparison is exact
    };
    for (const Case& c : cases) {
        // Preferences outlive the reopened scene, so the absent case has to delete what the case
        // before it stored.
        if (c.scheme) Prefs().SetString("Controller", c.scheme);
        else Prefs().DeleteKey("Controller");
        OpenPlay("Offline");
        // A null pointer must not be streamed into the failure message, hence the readable
        // substitute.
        std::string label = c.scheme ? c.scheme : "(absent)";
        EXPECT_EQ(At("CanvasOffline/PanelKontrol/SteeringWheel")->activeSelf(), c.wheel) << label;
        EXPECT_EQ(At("CanvasOffline/PanelKontrol/Arrows")->activeSelf(), c.arrows) << label;
    }
}

// The button is a toggle, and isKontrol is true while the controls are hidden. The third tap shows
// that restoring the panel leaves the toggle ready to hide it again.
TEST_F(Bootstrap, HideControlsTwiceRestoresThePanel) {
    Prefs().SetString("Controller", "Arrow");
    OpenPlay("Offline");
    auto* panel = Get<CanvasGroup>("CanvasOffline/PanelKontrol");
    ASSERT_TRUE(Tap("CanvasOffline/ButtonHideControl"));
    EXPECT_TRUE(gameManager()->isKontrol);
    EXPECT_FLOAT_EQ(panel->alpha(), 0.0f);
    EXPECT_TRUE(Tap("CanvasOffline/PanelKontrol/Arrows/ArrowLeft")) << "a hidden panel stays interactive";
    ASSERT_TRUE(Tap("CanvasOffline/ButtonHideControl"));
    EXPECT_FALSE(gameManager()->isKontrol);
    EXPECT_FLOAT_EQ(panel->alpha(), 1.0f);
    ASSERT_TRUE(Tap("CanvasOffline/ButtonHideControl"));
    EXPECT_FLOAT_EQ(panel->alpha(), 0.0f);
}

TEST_F(Bootstrap, DisplayTruckInTheMenuIsSilentAndOffline) {
    // Set to "Online" on purpose: if the menu honoured the mode, the network parts checked below
    // would still be on.
    Prefs().SetString("GameType", "Online");  // the menu ignores the mode
    Boot();
    engine->Tick();
    auto* menu = Get<MenuManager>("MenuManager");
    ASSERT_NE(menu->Player, nullptr);
    GameObject* truck = menu->Player;
    EXPECT_EQ(truck->transform()->position(), At("MenuManager/SpawnPoint")->transform()->position());
    EXPECT_FALSE(truck->GetComponent<VehicleAudio>()->enabled());
    EXPECT_FALSE(At("Truck_0/Audio")->activeSelf());
    EXPECT_FALSE(At("Truck_0/Online")->activeSelf());
    // The menu also switches off the truck's reflection probe.
    EXPECT_FALSE(At("Truck_0/ReflectionProbe")->activeSelf());
    EXPECT_FALSE(truck->GetComponent<NetworkView>()->enabled());
    EXPECT_FALSE(truck->GetComponent<VehicleNetwork>()->enabled());
}

TEST_F(Bootstrap, StoredFarClipReachesTheMainCamera) {
    OpenPlay("Offline");
    EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 1000.0f) << "without the key the scene's distance stays";
    // The distance is applied as the scene opens, so the scene is opened a second time after the
    // key is written.
    Prefs().SetFloat("farClip", 450.0f);
    OpenPlay("Offline");
    EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 450.0f);
    // The scene's setup component keeps its own copy of the distance, which has to agree with the
    // camera.
    EXPECT_FLOAT_EQ(Get<SceneSetup>("CameraController/Camera")->currentFarClip, 450.0f);
}

}  // namespace
}  // namespace kv
