// The menu scene: the run-long loading manager with its start-up screen, the menu camera,
// the display truck's stand and the home panel with the play and controller buttons.
#include "content/scenes/Scenes.h"

#include "content/scenes/Environment.h"
#include "content/trucks/Trucks.h"
#include "content/ui/UiFactory.h"
#include "game/ads/AppOpen.h"
#include "game/ads/Interstitial.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/LogoManager.h"
#include "game/flow/MenuManager.h"
#include "platform/rendering.h"

namespace kv {

namespace {

void BuildLoadingManager() {
    auto* root = GameObject::Create("LoadingManager");
    auto* lm = root->AddComponent<LoadingManager>();

    auto* ads = GameObject::Create("GoogleAds", root->transform());
    ads->AddComponent<AppOpen>();
    ads->AddComponent<Interstitial>();
    ads->SetActive(false);  // the start-up switches it on
    lm->GoogleAds = ads;

    // Above every scene's interface: the panel, and the fade over it.
    auto* canvas = ui::MakeCanvas("LoadingCanvas", 100, root->transform());
    auto* panel = ui::MakeStretch("LoadingPanel", canvas->transform());
    ui::AddImage(panel, {0.05f, 0.06f, 0.08f, 1.0f});
    panel->SetActive(false);
    lm->LoadingPanel = panel;

    auto* logo = ui::MakeBox("Logo", panel->transform(), {0.5f, 0.7f}, {0, 0}, {900, 160});
    auto* logoPicture = ui::MakeBox("LogoPicture", logo->transform(), {0.5f, 0.5f}, {0, 0}, {160, 160});
    ui::AddImage(logoPicture, ui::palette::ring, false);
    auto* title = ui::MakeStretch("Title", logo->transform());
    auto* titleText = ui::AddText(title, "", 96, ui::palette::text);
    title->SetActive(false);
    auto* logoManager = logo->AddComponent<LogoManager>();
    logoManager->logoObject = logoPicture;
    logoManager->textObject = titleText;

    auto* ring = ui::MakeBox("Circle", panel->transform(), {0.5f, 0.4f}, {0, 0}, {220, 220});
    auto* ringImage = ui::AddImage(ring, ui::palette::ring, false);
    ringImage->SetType(Image::Type::Filled);
    ringImage->SetFillMethod(Image::FillMethod::Radial360);
    ringImage->SetFillOrigin(2);  // from the top
    ringImage->SetFillAmount(0.0f);
    lm->circle = ringImage;

    auto* percent = ui::MakeBox("Percent", ring->transform(), {0.5f, 0.5f}, {0, 0}, {200, 80});
    lm->percent = ui::AddText(percent, "0%", 48, ui::palette::text);
    auto* info = ui::MakeBox("LoadingInfo", panel->transform(), {0.5f, 0.25f}, {0, 0}, {900, 70});
    lm->loadingInfo = ui::AddText(info, "Starting...", 40, ui::palette::text);

    auto* fade = ui::MakeStretch("ScreenFade", canvas->transform());
    lm->screenFade = ui::AddImage(fade, {0, 0, 0, 0}, /*takesHits=*/false);
}

void BuildMenu() {
    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->backgroundColor = kSkyColor;
    cameraObject->transform()->SetPosition({0, 3, -12});
    cameraObject->transform()->LookAt({0, 1.5f, 0});
    BuildEnvironment();

    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    auto* managers = GameObject::Create("MenuManager");
    auto* spawn = GameObject::Create("SpawnPoint", managers->transform());
    auto* menu = managers->AddComponent<MenuManager>();
    menu->vehicles = TruckTemplates();
    menu->SpawnPoint = spawn->transform();
    auto* characters = managers->AddComponent<CharacterMenu>();
    (void)characters;

    auto* canvas = ui::MakeCanvas("CanvasMenu", 0);
    auto* home = ui::MakeStretch("HomePanel", canvas->transform());
    auto* title = ui::MakeBox("Title", home->transform(), {0.5f, 1.0f}, {0, -90}, {1200, 120});
    ui::AddText(title, "Kestrovan", 88, ui::palette::text);
    auto* number = ui::MakeBox("CarNumber", home->transform(), {0.5f, 1.0f}, {0, -200}, {300, 70});
    menu->CarNumber = ui::AddText(number, "0", 44, ui::palette::text);

    ui::MakeButton("ButtonPlay", home->transform(), "Play", {1, 0}, {-260, 260}, {420, 110},
                   [menu] { menu->TombolPlay(); });
    ui::MakeButton("ButtonMultiplayer", home->transform(), "Online", {1, 0}, {-260, 120}, {420, 110},
                   [menu] { menu->TombolPlayMultiplayer(); });

    auto* controls = ui::MakeBox("ControlPanel", home->transform(), {0, 0}, {330, 190}, {560, 300});
    ui::AddImage(controls, ui::palette::panel);
    ui::MakeButton("ButtonSteer", controls->transform(), "Wheel", {0.5f, 1}, {0, -55}, {480, 80},
                   [menu] { menu->KontrolSteer(); });
    ui::MakeButton("ButtonArrow", controls->transform(), "Arrows", {0.5f, 1}, {0, -150}, {480, 80},
                   [menu] { menu->KontrolArrow(); });
    ui::MakeButton("ButtonTilt", controls->transform(), "Tilt", {0.5f, 1}, {0, -245}, {480, 80},
                   [menu] { menu->KontrolTilt(); });
}

}  // namespace

void BuildMenuScene(Scene&) {
    BuildLoadingManager();
    BuildMenu();
}

}  // namespace kv
