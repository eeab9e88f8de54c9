// The play scene: the mode switch first (so that it shapes the scene before the rest wakes),
// the shared controllers, the offline half with its spawner and the driving controls, and the
// online half with its lobby and room panels (PlayOnline).
#include "content/scenes/Scenes.h"

#include "content/scenes/Environment.h"
#include "content/scenes/PlayOnline.h"
#include "content/scenes/PlayCameras.h"
#include "content/scenes/PlayCharacter.h"
#include "content/scenes/PlayDebugOverlay.h"
#include "content/scenes/PlayRecovery.h"
#include "content/scenes/PlayHud.h"
#include "content/scenes/PlayJoysticks.h"
#include "content/scenes/PlayLights.h"
#include "content/scenes/PlayTraffic.h"
#include "content/scenes/PlayHorns.h"
#include "content/scenes/PlayJobs.h"
#include "content/scenes/PlayDeliveries.h"
#include "content/scenes/RemoteContent.h"
#include "content/ads/AdNotice.h"
#include "content/generated/HudPictures.h"
#include "content/trucks/Trucks.h"
#include "content/world/MapBuilder.h"
#include "content/world/PlayMap.h"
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
#include "game/settings/SoundManager.h"
#include "game/vehicle/ButtonManager.h"
#include "platform/input.h"
#include "game/vehicle/ButtonScaleOnClick.h"
#include "game/vehicle/GameInput.h"
#include "game/vehicle/Setir.h"
#include "game/vehicle/Transmission.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace kv {

namespace {

// Handles to the shared objects that BuildPlayScene wires into the GameManager, the online half
// and the button panels. The pointers own nothing; the objects live in the scene. BuildControllers
// fills the fields by position, so their order here must match its return statement; the five
// types all differ, so a mix-up fails to compile.
struct Consumers {
    ButtonManager* buttons;
    CameraController* cameraRig;
    TeleportManager* teleport;
    GPSManager* gps;
    CameraMinimap* minimap;
};

Consumers BuildControllers() {
    // The rig is found by its name "CameraController", its camera by "Camera".
    auto* rig = GameObject::Create("CameraController");
    auto* cameraController = rig->AddComponent<CameraController>();
    // The chase view looks at the truck's lower part, so that the whole truck stands above the
    // gauges at the screen's foot.
    cameraController->Follow.viewHeightRatio = 0.15f;
    auto* cameraObject = GameObject::Create("Camera", rig->transform());
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->backgroundColor = kSkyColor;
    cameraObject->AddComponent<SceneSetup>();
    // The rig moves; its camera rides at the rig's own pose.
    rig->transform()->SetPosition({7.0f, 4.5f, -11.0f});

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

// A control that acts while held: `down` on press, `up` on release, with press feedback.
GameObject* MakePedal(std::string name, Transform* parent, std::string label, Vector2 anchor, Vector2 position,
                      Vector2 size, std::function<void()> down, std::function<void()> up) {
    // The two callbacks are copied into the hub's listeners, so they stay valid after this
    // function returns, but whatever they capture by pointer has to live as long as the pedal.
    // Press and release come as a pair: `up` has to undo what `down` set, or the control stays
    // applied after the finger lifts.
    auto* go = ui::MakeBox(std::move(name), parent, anchor, position, size);
    ui::AddImage(go, Color::white);
    ui::AddText(ui::MakeStretch("Text", go->transform()), "", 40, ui::palette::text);
    DressPedal(go, std::move(label));
    auto* hub = go->AddComponent<PointerEventHub>();
    hub->onPointerDown.AddListener([down](PointerEventData&) { down(); });
    hub->onPointerUp.AddListener([up](PointerEventData&) { up(); });
    go->AddComponent<ButtonScaleOnClick>();
    return go;
}

// The driving controls on the panel: wheel, arrows, pedals, handbrake, selector and gauges.
void BuildDrivingControls(GameObject* panel, GameObject* wheel, GameObject* arrows) {
    // The input component comes first because the pedal, arrow and handbrake callbacks below
    // capture its pointer. The panel is already inactive when these components are added;
    // BuildControlsPanel hides it before calling here.
    auto* input = panel->AddComponent<GameInput>();
    auto* setir = panel->AddComponent<Setir>();
    setir->setir = wheel->GetComponent<Image>();
    wheel->AddComponent<CanvasGroup>();

    // Both lookups are used without a null check, so the buttons must already exist under exactly
    // these names. BuildControlsPanel makes them just before it calls this function.
    auto* left = arrows->transform()->Find("ArrowLeft")->gameObject();
    auto* right = arrows->transform()->Find("ArrowRight")->gameObject();
    // Each arrow steers by a fixed full amount while held: pressing the left one sends -1, the
    // right one +1, and letting go sends 0, which centres the steering again.
    for (auto [arrow, amount] : {std::pair{left, -1.0f}, std::pair{right, 1.0f}}) {
        auto* hub = arrow->AddComponent<PointerEventHub>();
        hub->onPointerDown.AddListener([input, amount](PointerEventData&) { input->VehicleSteer(amount); });
        hub->onPointerUp.AddListener([input](PointerEventData&) { input->VehicleSteer(0.0f); });
    }

    // Made before the pedals and buttons because their callbacks call into it; its own references
    // to them are filled in as each one is built.
    auto* transmission = panel->AddComponent<Transmission>();
    // Bottom right: the pedals at the edge, the handbrake and the selector inside them.
    transmission->Accelerator = MakePedal("Accelerator", panel->transform(), "GAS", {1, 0}, {-130, 180}, {180, 280},
                                          [input, transmission] {
                                              input->VehicleAccel(1.0f);
                                              transmission->tombolWarningHandbrake();  // gas against the handbrake
                                          },
                                          [input] { input->VehicleAccel(0.0f); });
    transmission->onClick.AddListener([] { SoundManager::playClick(); });  // D, R and P click as every button
    // Held at a standstill the brake engages reverse: the reverse pedal is the brake.
    transmission->Reverse = MakePedal("Reverse", panel->transform(), "REV", {1, 0}, {-130, 180}, {180, 280},
                                      [input] { input->VehicleBrake(1.0f); }, [input] { input->VehicleBrake(0.0f); });
    // The reverse pedal has the same anchor, position and size as the accelerator, so only one of
    // the two may show at a time. The scene starts with the accelerator.
    transmission->Reverse->SetActive(false);
    // Unlike the reverse pedal, which only sends the brake amount, this one also makes the call
    // without arguments on press and VehicleBrakeOff on release. Keep the two pairs together:
    // dropping a release call would leave its half of the brake applied.
    MakePedal("Brake", panel->transform(), "BRAKE", {1, 0}, {-330, 150}, {180, 220},
              [input] { input->VehicleBrake(1.0f); input->VehicleBrake(); },
              [input] { input->VehicleBrake(0.0f); input->VehicleBrakeOff(); });

    // Two buttons share one spot: this one applies the handbrake (1) and HandBrakeOff releases it
    // (0). Each tells both the transmission and the vehicle input, so the state on screen and the
    // force on the truck change together.
    transmission->HandBrakeOn = ui::MakeButton("HandBrakeOn", panel->transform(), "P", {1, 0}, {-515, 115}, {150, 150},
                                               [transmission, input] {
                                                   transmission->tombolHandbrakeOn();
                                                   input->VehicleHandbrake(1.0f);
                                               })->gameObject();
    transmission->HandBrakeOff = ui::MakeButton("HandBrakeOff", panel->transform(), "P", {1, 0}, {-515, 115}, {150, 150},
                                                [transmission, input] {
                                                    transmission->tombolHandbrakeOff();
                                                    input->VehicleHandbrake(0.0f);
                                                })->gameObject();
    // Hidden at the start because it covers HandBrakeOn exactly; the first press offered is the
    // one that applies the brake.
    transmission->HandBrakeOff->SetActive(false);
    DressHandbrake(transmission->HandBrakeOn.get(), false);
    DressHandbrake(transmission->HandBrakeOff.get(), true);
    // Over the road, clear of the horn panel above and the dials below.
    auto* warning = ui::MakeBox("WarningBrake", panel->transform(), {0.5f, 0.5f}, {-40, -190}, {520, 90});
    ui::AddText(warning, "Release the handbrake", 40, ui::palette::ring);
    // Starts hidden and is handed to the transmission, whose tombolWarningHandbrake runs on every
    // press of the accelerator.
    warning->SetActive(false);
    transmission->warningBrake = warning;

    auto* selector = ui::MakeBox("Selector", panel->transform(), {1, 0}, {-515, 315}, {150, 210});
    ui::AddImage(selector, {0.12f, 0.14f, 0.17f, 0.75f}, false)->SetSprite(HudSprite("Key"));
    auto* buttonD = ui::MakeButton("ButtonD", selector->transform(), "D", {0.5f, 1}, {0, -52}, {130, 90},
                                   [transmission] { transmission->buttonD(); });
    auto* buttonR = ui::MakeButton("ButtonR", selector->transform(), "R", {0.5f, 0}, {0, 52}, {130, 90},
                                   [transmission] { transmission->buttonR(); });
    // Lit blue while chosen, grey otherwise (the transmission tints them).
    for (auto* key : {buttonD, buttonR}) {
        DressKey(key->gameObject());
        key->transform()->Find("Text")->gameObject()->GetComponent<Text>()->SetFontSize(44);
    }
    transmission->ButtonD = buttonD->GetComponent<Image>();
    transmission->ButtonR = buttonR->GetComponent<Image>();
    // The starting look is drive: D is tinted as chosen and R is not, which agrees with the
    // accelerator showing and the reverse pedal hidden above. A change to the starting gear has to
    // touch all of these.
    buttonD->GetComponent<Image>()->SetColor(Transmission::kSelected);
    buttonR->GetComponent<Image>()->SetColor(Transmission::kNotSelected);

    BuildGauges(panel->transform());
}

/// An invisible flat ground 4 km across in 50 m cells, for when there is no map.
void BuildGround() {
    auto* ground = GameObject::Create("Ground");
    ground->SetLayer(LayerMask::NameToLayer("Road"));
    // It has a collider and no renderer, which is why nothing is seen. 80 cells of 50 m make 4000
    // m along each side.
    ground->AddComponent<MeshCollider>()->SetSharedMesh(PhysicsMesh::FlatGrid(80, 50.0f));
}

/// The driving controls panel "PanelKontrol" under `canvas`, hidden until a truck is there.
GameObject* BuildControlsPanel(Transform* canvas) {
    // Runs once for each canvas, directly for the offline one and as the `buildControls` callback
    // for the online one, so each half has its own panel. BuildPlayScene later looks the panel up
    // as a direct child named "PanelKontrol" on both canvases, so the name and the parent must
    // stay.
    auto* panel = ui::MakeStretch("PanelKontrol", canvas);
    panel->AddComponent<CanvasGroup>();
    panel->SetActive(false);  // the spawner shows it once the truck is there

    // Bottom left: the wheel, or the arrows in its place.
    auto* wheel = ui::MakeBox("SteeringWheel", panel->transform(), {0, 0}, {250, 250}, {400, 400});
    ui::AddImage(wheel, Color::white);
    DressWheel(wheel);
    auto* arrows = ui::MakeBox("Arrows", panel->transform(), {0, 0}, {260, 140}, {440, 200});
    // The click callbacks are empty because steering needs press and release, not a click;
    // BuildDrivingControls adds those listeners to the same two objects.
    auto* arrowLeft = ui::MakeButton("ArrowLeft", arrows->transform(), "<", {0, 0.5f}, {100, 0}, {190, 190}, [] {});
    auto* arrowRight = ui::MakeButton("ArrowRight", arrows->transform(), ">", {1, 0.5f}, {-100, 0}, {190, 190}, [] {});
    DressArrow(arrowLeft->gameObject(), true);
    DressArrow(arrowRight->gameObject(), false);
    BuildDrivingControls(panel, wheel, arrows);
    // Placed on the canvas and not on the panel, so it does not go inactive together with the
    // panel. It gets both steering controls, of which one stands in for the other.
    auto* controllerManager = canvas->gameObject()->AddComponent<ControllerManager>();
    controllerManager->SteeringWheel = wheel;
    controllerManager->Arrows = arrows;
    canvas->gameObject()->AddComponent<ControlBindings>()->bindings = ui::DrivingBindings();
    return panel;
}

// Needs the GameManager to exist already, since the buttons call it and its PanelKontrol is set
// here to the panel's CanvasGroup.
GameObject* BuildOfflineCanvas(GameManager* gameManager) {
    auto* canvas = ui::MakeCanvas("CanvasOffline", 0);
    gameManager->PanelKontrol = BuildControlsPanel(canvas->transform())->GetComponent<CanvasGroup>();

    // Outside the panel, so that it can bring a hidden panel back.
    auto* hide = ui::MakeButton("ButtonHideControl", canvas->transform(), "Hide", {1, 1}, {-150, -70}, {220, 90},
                                [gameManager] { gameManager->ButtonHideControl(); });
    // The hide button asks for its state through a Ref that is tested first, so once the manager
    // is gone the answer is false and no dead pointer is read.
    Ref<GameManager> manager = gameManager;
    DressHideButton(hide->gameObject(), [manager] { return manager && manager->isKontrol; });
    ui::MakeButton("ButtonMenu", canvas->transform(), "Menu", {0, 1}, {150, -70}, {220, 90},
                   [gameManager] { gameManager->TombolMenu(); });
    return canvas;
}

void BuildAds() {
    auto* rewarded = GameObject::Create("RewardedAdPlay");
    auto* placement = rewarded->AddComponent<RewardedAdPlay>();
    BuildAdsNotReadyNotice(placement);

    // The container is a separate child so that the ad has a parent of its own, apart from the
    // object that carries the component.
    auto* immersive = GameObject::Create("ImmersiveAd");
    auto* container = GameObject::Create("AdContainer", immersive->transform());
    immersive->AddComponent<ImmersiveAdPlay>()->adParentObject = container;
}

}  // namespace

void BuildPlayScene(Scene&) {
    auto* gameType = GameObject::Create("GameType")->AddComponent<GameType>();
    BuildEnvironment(/*withGround=*/false);  // the map's terrain is the ground
    Consumers consumers = BuildControllers();
    // The world of the first map; without it (a broken description, its errors in the log) a
    // bare ground to drive on, with the spawn points at the origin.
    std::optional<MapDescription> map = LoadPlayMap();
    if (map) BuildWorld(*map);
    else BuildGround();
    BuildTraffic();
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
    consumers.buttons->VehicleController = canvasOffline->transform()->Find("PanelKontrol")->gameObject();
    consumers.buttons->cameraController = consumers.cameraRig;
    BuildHornPanel(canvasOffline->transform()->Find("PanelKontrol")->gameObject(), consumers.buttons);
    BuildJobs(canvasOffline, canvasOffline->transform()->Find("PanelKontrol")->gameObject(), consumers.gps, consumers.teleport);
    BuildDeliveries(canvasOffline, canvasOffline->transform()->Find("PanelKontrol")->gameObject(), consumers.gps,
                    consumers.teleport);
    canvasOffline->SetActive(false);
    auto* canvasOnline = ui::MakeCanvas("CanvasOnline", 0);
    BuildOnlineHalf(online, canvasOnline, {consumers.buttons, consumers.cameraRig, consumers.teleport, consumers.gps,
                                           consumers.minimap}, BuildControlsPanel);
    canvasOnline->SetActive(false);

    gameType->Offline = offline;
    gameType->Online = online;
    gameType->CanvasOffline = canvasOffline;
    gameType->CanvasOnline = canvasOnline;

    BuildPlayLights(consumers.buttons, canvasOffline->transform()->Find("PanelKontrol")->gameObject());
    BuildLightButtons(consumers.buttons, canvasOnline->transform()->Find("PanelKontrol")->gameObject());
    BuildAds();
    BuildPlayRemoteContent();
    ui::BuildSoundManager(/*music=*/false);
    ui::BuildPlaySettings();
    BuildCameraControls();
    BuildDebugOverlay();
    for (GameObject* canvas : {canvasOffline, canvasOnline}) BuildJoysticks(canvas);
    BuildPlayCharacter(consumers.buttons, canvasOffline, canvasOnline);
    BuildResetButtons(consumers.buttons, canvasOffline, canvasOnline);
}

}  // namespace kv
