// The play scene: the mode switch first (so that it shapes the scene before the rest wakes),
// the shared controllers, the offline half with its spawner and the driving controls, and the
// online half, whose lobby arrives with online play.
#include "content/scenes/Scenes.h"

#include "content/scenes/Environment.h"
#include "content/trucks/Trucks.h"
#include "content/world/MapBuilder.h"
#include "content/ui/DrivingBindings.h"
#include "content/ui/SettingsScreens.h"
#include "content/ui/UiFactory.h"
#include "game/ads/ImmersiveAdPlay.h"
#include "game/ads/RewardedAdPlay.h"
#include "game/cameras/CameraController.h"
#include "game/flow/ControllerManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameType.h"
#include "game/flow/SceneSetup.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/TeleportManager.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/input.h"
#include "platform/rendering.h"

namespace kv {

namespace {

struct Consumers {
    ButtonManager* buttons;
    CameraController* cameraRig;
    TeleportManager* teleport;
    GPSManager* gps;
    CameraMinimap* minimap;
};

Consumers BuildControllers() {
    auto* rig = GameObject::Create("CameraRig");
    auto* cameraController = rig->AddComponent<CameraController>();
    auto* cameraObject = GameObject::Create("Main Camera", rig->transform());
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->backgroundColor = kSkyColor;
    cameraObject->AddComponent<SceneSetup>();
    // Behind and beside the spawn point, until the rig follows the truck.
    cameraObject->transform()->SetPosition({7.0f, 4.5f, -11.0f});
    cameraObject->transform()->LookAt({0.0f, 1.5f, 0.0f});

    auto* minimapObject = GameObject::Create("MinimapCamera");
    auto* minimapCamera = minimapObject->AddComponent<Camera>();
    minimapCamera->depth = 1;
    // A top-down view in the upper-right corner, below the hide button.
    minimapCamera->orthographic = true;
    minimapCamera->orthographicSize = 40.0f;
    minimapCamera->rect = {0.80f, 0.50f, 0.18f, 0.32f};
    minimapCamera->clearFlags = CameraClearFlags::SolidColor;
    minimapCamera->backgroundColor = {0.15f, 0.18f, 0.2f, 1.0f};
    minimapObject->transform()->SetPosition({0.0f, 120.0f, 0.0f});
    minimapObject->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto* minimap = minimapObject->AddComponent<CameraMinimap>();

    auto* managers = GameObject::Create("Managers");
    auto* buttons = GameObject::Create("ButtonManager", managers->transform())->AddComponent<ButtonManager>();
    auto* teleport = GameObject::Create("TeleportManager", managers->transform())->AddComponent<TeleportManager>();
    auto* gps = GameObject::Create("GPSManager", managers->transform())->AddComponent<GPSManager>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    return {buttons, cameraController, teleport, gps, minimap};
}

GameObject* BuildOfflineCanvas(GameManager* gameManager) {
    auto* canvas = ui::MakeCanvas("CanvasOffline", 0);
    auto* panel = ui::MakeStretch("PanelKontrol", canvas->transform());
    gameManager->PanelKontrol = panel->AddComponent<CanvasGroup>();
    panel->SetActive(false);  // the spawner shows it once the truck is there

    auto* wheel = ui::MakeBox("SteeringWheel", panel->transform(), {0, 0}, {300, 300}, {420, 420});
    ui::AddImage(wheel, {1, 1, 1, 0.5f});
    auto* arrows = ui::MakeBox("Arrows", panel->transform(), {0, 0}, {330, 200}, {560, 220});
    ui::MakeButton("ArrowLeft", arrows->transform(), "<", {0, 0.5f}, {110, 0}, {200, 200}, [] {});
    ui::MakeButton("ArrowRight", arrows->transform(), ">", {1, 0.5f}, {-110, 0}, {200, 200}, [] {});
    auto* controllerManager = canvas->AddComponent<ControllerManager>();
    controllerManager->SteeringWheel = wheel;
    controllerManager->Arrows = arrows;
    canvas->AddComponent<ControlBindings>()->bindings = ui::DrivingBindings();

    // Outside the panel, so that it can bring a hidden panel back.
    ui::MakeButton("ButtonHideControl", canvas->transform(), "Hide", {1, 1}, {-150, -70}, {220, 90},
                   [gameManager] { gameManager->ButtonHideControl(); });
    ui::MakeButton("ButtonMenu", canvas->transform(), "Menu", {0, 1}, {150, -70}, {220, 90},
                   [gameManager] { gameManager->TombolMenu(); });
    return canvas;
}

GameObject* BuildOnlineCanvas() {
    auto* canvas = ui::MakeCanvas("CanvasOnline", 0);
    auto* lobby = ui::MakeStretch("PanelLobby", canvas->transform());
    ui::AddImage(lobby, ui::palette::panel);
    auto* title = ui::MakeBox("Title", lobby->transform(), {0.5f, 1}, {0, -100}, {1200, 100});
    ui::AddText(title, "Online rooms", 72, ui::palette::text);
    return canvas;
}

void BuildAds() {
    auto* rewarded = GameObject::Create("RewardedAdPlay");
    auto* placement = rewarded->AddComponent<RewardedAdPlay>();
    auto* canvas = ui::MakeCanvas("CanvasAds", 50, rewarded->transform());
    auto* modal = ui::MakeStretch("ModalAdsNotReady", canvas->transform());
    ui::AddImage(modal, ui::palette::panel);
    auto* message = ui::MakeBox("Message", modal->transform(), {0.5f, 0.6f}, {0, 0}, {1200, 120});
    ui::AddText(message, "No ad is ready yet. Please try again in a moment.", 44, ui::palette::text);
    ui::MakeButton("ButtonOK", modal->transform(), "OK", {0.5f, 0.35f}, {0, 0}, {320, 110},
                   [placement] { placement->CloseNotice(); });
    modal->SetActive(false);
    placement->ModalAdsNotReady = modal;

    auto* immersive = GameObject::Create("ImmersiveAd");
    auto* container = GameObject::Create("AdContainer", immersive->transform());
    immersive->AddComponent<ImmersiveAdPlay>()->adParentObject = container;
}

}  // namespace

void BuildPlayScene(Scene&) {
    auto* gameType = GameObject::Create("GameType")->AddComponent<GameType>();
    BuildEnvironment(/*withGround=*/false);  // the map's terrain is the ground
    Consumers consumers = BuildControllers();

    // The world of the first map; without it (a broken description) the spawn points stay at
    // the origin and the errors are in the log.
    std::optional<MapDescription> map = LoadFirstMap();
    if (map) BuildWorld(*map);
    auto spawnAt = [&](GameObject* go, const MapPose* pose, Vector3 fallback) {
        go->transform()->SetPositionAndRotation(pose ? pose->position : fallback,
                                                Quaternion::Euler(0, pose ? pose->yaw : 0.0f, 0));
    };

    auto* offline = GameObject::Create("Offline");
    auto* spawnpoint = GameObject::Create("Spawnpoint", offline->transform());
    spawnAt(spawnpoint, map ? &map->offlineSpawn : nullptr, {0, 0.5f, 0});
    auto* gameManager = GameObject::Create("GameManager", offline->transform())->AddComponent<GameManager>();
    gameManager->buttonManager = consumers.buttons;
    gameManager->cameraController = consumers.cameraRig;
    gameManager->teleportManager = consumers.teleport;
    gameManager->gpsManager = consumers.gps;
    gameManager->cameraMinimap = consumers.minimap;
    gameManager->Vehicle = TruckTemplates();
    gameManager->Spawnpoint = spawnpoint;
    offline->SetActive(false);

    auto* online = GameObject::Create("Online");
    for (int i = 0; i < 10; ++i)
        spawnAt(GameObject::Create("SpawnPoint" + std::to_string(i), online->transform()),
                map && i < static_cast<int>(map->onlineSpawns.size()) ? &map->onlineSpawns[static_cast<std::size_t>(i)]
                                                                        : nullptr,
                {i * 6.0f - 27.0f, 0.5f, 10.0f});
    online->SetActive(false);

    auto* canvasOffline = BuildOfflineCanvas(gameManager);
    canvasOffline->SetActive(false);
    auto* canvasOnline = BuildOnlineCanvas();
    canvasOnline->SetActive(false);

    gameType->Offline = offline;
    gameType->Online = online;
    gameType->CanvasOffline = canvasOffline;
    gameType->CanvasOnline = canvasOnline;

    BuildAds();
    ui::BuildSoundManager(/*music=*/false);
    ui::BuildPlaySettings();
}

}  // namespace kv
