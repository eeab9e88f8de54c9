// The menu scene: the run-long loading manager with its start-up screen, the ad placements and
// consent, the menu camera, the truck and driver stands, and the panels: home, driver, garage,
// play, settings, sound and controls.
#include "content/scenes/Scenes.h"
#include "content/scenes/RemoteContent.h"
#include "content/scenes/MenuAccount.h"

#include "content/scenes/Environment.h"
#include "content/scenes/MenuGarage.h"
#include "content/scenes/MenuNames.h"
#include "content/ads/AdNotice.h"
#include "content/trucks/Trucks.h"
#include "content/ui/SettingsScreens.h"
#include "content/ui/ChoiceMarks.h"
#include "game/common/PrefKeys.h"
#include "content/ui/UiFactory.h"
#include "game/ads/AppOpen.h"
#include "game/ads/GoogleMobileAdsController.h"
#include "game/ads/GoogleUMP.h"
#include "game/ads/ImmersiveAdMenu.h"
#include "game/ads/Interstitial.h"
#include "game/ads/RewardedAdManager.h"
#include "game/ads/TestAds.h"
#include "game/flow/CameraMenu.h"
#include "game/flow/CharacterMenu.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/LogoManager.h"
#include "game/flow/MenuManager.h"
#include "platform/rendering.h"

namespace kv {

namespace {

// Gathers the loading screen, its fade and the start-up ads under one root, and hands
// LoadingManager every piece it works with, so the fields set here must stay in step with the
// objects.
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
    // Logo, ring and texts are all inside this panel, so switching it shows or hides them
    // together. It starts hidden.
    auto* panel = ui::MakeStretch("LoadingPanel", canvas->transform());
    ui::AddImage(panel, {0.05f, 0.06f, 0.08f, 1.0f});
    panel->SetActive(false);
    lm->LoadingPanel = panel;

    auto* logo = ui::MakeBox("Logo", panel->transform(), {0.5f, 0.7f}, {0, 0}, {900, 160});
    auto* logoPicture = ui::MakeBox("LogoPicture", logo->transform(), {0.5f, 0.5f}, {0, 0}, {160, 160});
    ui::AddImage(logoPicture, ui::palette::ring, false);
    auto* title = ui::MakeStretch("Title", logo->transform());
    // Starts empty and hidden; LogoManager is given it together with the picture.
    auto* titleText = ui::AddText(title, "", 96, ui::palette::text);
    title->SetActive(false);
    auto* logoManager = logo->AddComponent<LogoManager>();
    logoManager->logoObject = logoPicture;
    logoManager->textObject = titleText;

    auto* ring = ui::MakeBox("Circle", panel->transform(), {0.5f, 0.4f}, {0, 0}, {220, 220});
    auto* ringImage = ui::AddImage(ring, ui::palette::ring, false);
    // The fill amount counts only for an image of the Filled type. With the radial method 0 draws
    // no ring at all, and 0.25 would draw a quarter turn from the top.
    ringImage->SetType(Image::Type::Filled);
    ringImage->SetFillMethod(Image::FillMethod::Radial360);
    ringImage->SetFillOrigin(2);  // from the top
    ringImage->SetFillAmount(0.0f);
    lm->circle = ringImage;

    auto* percent = ui::MakeBox("Percent", ring->transform(), {0.5f, 0.5f}, {0, 0}, {200, 80});
    lm->percent = ui::AddText(percent, "0%", 48, ui::palette::text);
    auto* info = ui::MakeBox("LoadingInfo", panel->transform(), {0.5f, 0.25f}, {0, 0}, {900, 70});
    lm->loadingInfo = ui::AddText(info, "Starting...", 40, ui::palette::text);

    // Made after the panel, so it is drawn over it, and as its sibling, so it can darken the
    // screen while the panel is hidden. At rest it is fully transparent and takes no hits, so taps
    // reach the interface below.
    auto* fade = ui::MakeStretch("ScreenFade", canvas->transform());
    lm->screenFade = ui::AddImage(fade, {0, 0, 0, 0}, /*takesHits=*/false);
}

// Makes separate root objects, so the rewarded placement can outlive the scene whatever becomes of
// the other two.
void BuildAds() {
    auto* ads = GameObject::Create("GoogleMobileAds");
    ads->AddComponent<GoogleMobileAdsController>();
    ads->AddComponent<GoogleUMP>();
    ads->AddComponent<TestAds>();

    // The notice lives under the placement, which survives scene changes, so it stays reachable.
    auto* rewarded = GameObject::Create("RewardedAdManager");
    auto* placement = rewarded->AddComponent<RewardedAdManager>();
    BuildAdsNotReadyNotice(placement);

    auto* immersive = GameObject::Create("ImmersiveAd");
    auto* container = GameObject::Create("AdContainer", immersive->transform());
    // To the left of the truck's stand at the origin, and 6 beyond it as seen from the menu
    // camera, which starts at z = -12.
    container->transform()->SetPosition({-8, 3, 6});
    immersive->AddComponent<ImmersiveAdMenu>()->adParentObject = container;
}

// The path runs from the canvas down, such as HomePanel/ControlPanel/ButtonTilt. A path that leads
// nowhere and an object without a Button both give null.
Button* ButtonAt(GameObject* canvas, const char* path) {
    Transform* t = canvas->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
}

// Without a background the panel is clear and the truck or driver shows through it; only the
// settings and sound panels ask for one.
GameObject* Panel(const char* name, Transform* parent, bool background) {
    auto* panel = ui::MakeStretch(name, parent);
    if (background) ui::AddImage(panel, ui::palette::panel);
    return panel;
}

// Works from the stage outwards: managers and stands, the camera that looks at them, then the
// canvas and its panels. The order matters most near the end, where the garage, the name plates,
// the settings screens and the theme use objects that earlier steps stored in the menu or placed
// on the canvas. Panels other than home are hidden once they are filled.
void BuildMenu() {
    auto* managers = GameObject::Create("MenuManager");
    auto* spawn = GameObject::Create("SpawnPoint", managers->transform());
    spawn->transform()->SetRotation(Quaternion::Euler(0, 150, 0));  // the cab turned toward the camera
    auto* spawnCharacter = GameObject::Create("SpawnPointCharacter", managers->transform());
    // Six units to the side of the truck's stand, which stays at the origin; CameraMenu is given
    // both points.
    spawnCharacter->transform()->SetPosition({6, 0, 0});
    auto* menu = managers->AddComponent<MenuManager>();
    menu->vehicles = TruckTemplates();
    menu->SpawnPoint = spawn->transform();
    // The two menus refer to each other: this one reaches MenuManager through menuManager, and
    // MenuManager reaches it through characterMenu.
    auto* characters = managers->AddComponent<CharacterMenu>();
    characters->menuManager = menu;
    characters->SpawnPointCharacter = spawnCharacter->transform();
    menu->characterMenu = characters;

    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>()->backgroundColor = kSkyColor;
    cameraObject->transform()->SetPosition({0, 3, -12});
    // Pitched 15 degrees down from a height of 3. Over the 12 units to the truck's stand the line
    // of sight drops about 3.2, so the starting view is centred near the foot of the truck.
    cameraObject->transform()->SetEulerAngles({15, 0, 0});
    auto* cameraMenu = cameraObject->AddComponent<CameraMenu>();
    cameraMenu->SpawnPointCar = spawn->transform();
    cameraMenu->distance = 12.0f;  // the whole truck in view
    cameraMenu->SpawnPointCharacter = spawnCharacter->transform();
    menu->cameraMenu = cameraMenu;

    BuildEnvironment();

    // The buttons depend on it: without an event system in the scene, taps would not reach them.
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    auto* canvas = ui::MakeCanvas("CanvasMenu", 0);

    // Home: the truck on its stand, browsing, select or unlock, and the ways out.
    auto* home = Panel("HomePanel", canvas->transform(), false);
    menu->homePanel = home;
    // No wider than the word, so that it stays clear of the buttons either side on a 4:3 screen.
    auto* title = ui::MakeBox("Title", home->transform(), {0.5f, 1.0f}, {0, -90}, {560, 120});
    ui::AddText(title, "Kestrovan", 88, ui::palette::text);
    // On the left of the truck's name plate (MenuNames).
    auto* number = ui::MakeBox("CarNumber", home->transform(), {0.5f, 1}, {-260, -210}, {100, 90});
    menu->CarNumber = ui::AddText(number, "0", 44, ui::palette::text);
    // A little below the middle, clear of the account panel's Delete button above.
    menu->PrefButton = ui::MakeButton("ButtonPrev", home->transform(), "<", {0, 0.5f}, {120, -50}, {160, 160},
                                      [menu] { menu->PrevCar(); })->gameObject();
    menu->NextButton = ui::MakeButton("ButtonNext", home->transform(), ">", {1, 0.5f}, {-120, -50}, {160, 160},
                                      [menu] { menu->NextCar(); })->gameObject();
    menu->SelectButton = ui::MakeButton("ButtonSelect", home->transform(), "Select", {0.5f, 0}, {0, 140}, {420, 110},
                                        [menu] { menu->SelectCar(); })->gameObject();
    // Takes exactly the place of Select, so the two are not meant to show together; the menu holds
    // both objects and can swap them.
    menu->BuyButton = ui::MakeButton("ButtonUnlock", home->transform(), "Unlock (watch ad)", {0.5f, 0}, {0, 140},
                                     {420, 110}, [menu] { menu->TombolrewardedPlayer(); })->gameObject();
    ui::MakeButton("ButtonDriver", home->transform(), "Driver", {0, 1}, {200, -90}, {300, 100},
                   [menu, cameraMenu] {
                       // The menu and the camera are told separately: the first call concerns the
                       // panels, the second the view, which goes to the driver's stand.
                       menu->TombolCharacter();
                       cameraMenu->TombolCameraCharacter();
                   });
    ui::MakeButton("ButtonSetting", home->transform(), "Settings", {1, 1}, {-150, -90}, {240, 100},
                   [menu] { menu->TombolSetting(); });
    ui::MakeButton("ButtonSound", home->transform(), "Sound", {1, 1}, {-410, -90}, {240, 100},
                   [menu] { menu->TombolSound(); });

    // Play and Online call the same methods as the two buttons of the play panel, so from here the
    // player can start without passing through the garage.
    ui::MakeButton("ButtonPlay", home->transform(), "Play", {1, 0}, {-260, 280}, {420, 110},
                   [menu] { menu->TombolPlay(); });
    ui::MakeButton("ButtonMultiplayer", home->transform(), "Online", {1, 0}, {-260, 140}, {420, 110},
                   [menu] { menu->TombolPlayMultiplayer(); });

    // Above the link buttons along the foot of the screen.
    auto* controls = ui::MakeBox("ControlPanel", home->transform(), {0, 0}, {330, 225}, {560, 300});
    ui::AddImage(controls, ui::palette::panel);
    menu->controlPanel = controls;
    auto* steer = ui::MakeButton("ButtonSteer", controls->transform(), "Wheel", {0.5f, 1}, {0, -55}, {480, 80},
                                 [menu] { menu->KontrolSteer(); });
    auto* arrow = ui::MakeButton("ButtonArrow", controls->transform(), "Arrows", {0.5f, 1}, {0, -150}, {480, 80},
                                 [menu] { menu->KontrolArrow(); });
    auto* tilt = ui::MakeButton("ButtonTilt", controls->transform(), "Tilt", {0.5f, 1}, {0, -245}, {480, 80},
                                [menu] { menu->KontrolTilt(); });
    // The scheme the play scene will use is lit; the wheel when none is stored, as it drives then.
    auto* marks = controls->AddComponent<ui::ChoiceMarks>();
    marks->key = std::string(PrefKeys::Controller);
    marks->fallback = "Steer";
    // The first string of each choice is the stored value, the second the label on the button, and
    // they can differ, as Arrow and Arrows do. The fallback has to be one of the first strings.
    marks->choices = {{"Steer", "Wheel", steer}, {"Arrow", "Arrows", arrow}, {"Tilt", "Tilt", tilt}};

    // Driver: browse, select or unlock, back home.
    auto* driver = Panel("CharacterPanel", canvas->transform(), false);
    menu->characterPanel = driver;
    characters->PrefButton = ui::MakeButton("ButtonPrev", driver->transform(), "<", {0, 0.5f}, {120, 0}, {160, 160},
                                            [characters] { characters->PrevCharacter(); })->gameObject();
    characters->NextButton = ui::MakeButton("ButtonNext", driver->transform(), ">", {1, 0.5f}, {-120, 0}, {160, 160},
                                            [characters] { characters->NextCharacter(); })->gameObject();
    characters->SelectButton = ui::MakeButton("ButtonSelect", driver->transform(), "Select", {0.5f, 0}, {0, 120},
                                              {420, 110}, [characters] { characters->SelectCharacter(); })
                                   ->gameObject();
    // Goes to MenuManager, whereas browsing and selecting a driver go to CharacterMenu: the
    // truck's and the driver's unlock both start in the same component.
    characters->BuyButton = ui::MakeButton("ButtonUnlock", driver->transform(), "Unlock (watch ad)", {0.5f, 0},
                                           {0, 120}, {420, 110}, [menu] { menu->TombolrewardedCharacter(); })
                                ->gameObject();
    ui::MakeButton("ButtonBack", driver->transform(), "Back", {0, 1}, {150, -90}, {240, 100},
                   [menu] { menu->TombolHome(); });
    driver->SetActive(false);

    // Garage: the customisation panels of the selected truck, then on to the play buttons.
    auto* garage = Panel("GaragePanel", canvas->transform(), false);
    menu->garagePanel = garage;
    // Made with an empty action and hidden at once; the menu holds the object. It is a different
    // button from ButtonModification, the Mods entry that BuildGarage puts in its tab column.
    auto* mod = ui::MakeButton("ModButton", garage->transform(), "Mods", {0, 0.5f}, {200, 0}, {300, 100}, [] {});
    mod->gameObject()->SetActive(false);
    menu->ModButton = mod->gameObject();
    ui::MakeButton("ButtonNext", garage->transform(), "Next", {1, 0}, {-260, 120}, {420, 110},
                   [menu] { menu->TombolScene(); });
    ui::MakeButton("ButtonBack", garage->transform(), "Back", {0, 1}, {150, -90}, {240, 100},
                   [menu] { menu->TombolHome(); });
    // Runs before the garage is hidden, because the label search on the hotspots does not cover
    // inactive objects. It also needs the menu, which it fills with the garage's managers.
    BuildGarage(garage, menu);
    // Adds a listener to the four browse buttons and slips the truck's plate behind CarNumber, so
    // those objects and both panels must exist by now.
    BuildMenuNames(menu, characters, home, driver);
    garage->SetActive(false);

    // Play: offline or online, or back to the garage.
    auto* scene = Panel("ScenePanel", canvas->transform(), false);
    menu->scenePanel = scene;
    ui::MakeButton("ButtonPlayOffline", scene->transform(), "Offline", {0.5f, 0.5f}, {-260, 0}, {420, 140},
                   [menu] { menu->TombolPlay(); });
    ui::MakeButton("ButtonPlayOnline", scene->transform(), "Online", {0.5f, 0.5f}, {260, 0}, {420, 140},
                   [menu] { menu->TombolPlayMultiplayer(); });
    ui::MakeButton("ButtonBack", scene->transform(), "Back", {0, 1}, {150, -90}, {240, 100},
                   [menu] { menu->TombolBackToGarage(); });
    scene->SetActive(false);

    // Settings and sound: the settings screens fill them; each closes itself.
    for (auto [name, field] : {std::pair{"SettingPanel", &menu->settingPanel}, std::pair{"SoundPanel", &menu->soundPanel}}) {
        auto* panel = Panel(name, canvas->transform(), true);
        *field = panel;
        // Holds this round's panel by value, so each Close hides its own panel and needs nothing
        // from the menu.
        ui::MakeButton("ButtonClose", panel->transform(), "Close", {1, 1}, {-150, -90}, {240, 100},
                       [panel] { panel->SetActive(false); });
        panel->SetActive(false);
    }
    auto* sound = ui::BuildSoundManager(/*music=*/true);
    // Both screens are built into the panels that the loop has just stored in the menu, so these
    // calls cannot move above it. The sound screen also needs the manager made on the line before.
    ui::BuildGraphicsScreen(menu->settingPanel, canvas);
    ui::BuildSoundScreen(menu->soundPanel, canvas, sound, /*debug=*/true);

    // Keeps the order of the paths. One that is not found leaves a null in its place, so the list
    // is as long as the paths given.
    auto at = [canvas](std::initializer_list<const char*> paths) {
        std::vector<Button*> buttons;
        for (const char* path : paths) buttons.push_back(ButtonAt(canvas, path));
        return buttons;
    };
    // Comes last because it finds the buttons by path, and they must be on the canvas by then. The
    // groups are the home panel's top buttons, the control schemes, the main actions and the
    // browse arrows. Full paths are needed since names repeat: ButtonSelect is on both the home
    // and the driver panel. Renaming a button or a panel above means changing its path here too.
    ui::BuildThemeManager(at({"HomePanel/ButtonDriver", "HomePanel/ButtonSetting", "HomePanel/ButtonSound"}),
                          at({"HomePanel/ControlPanel/ButtonSteer", "HomePanel/ControlPanel/ButtonArrow",
                              "HomePanel/ControlPanel/ButtonTilt"}),
                          at({"HomePanel/ButtonSelect", "HomePanel/ButtonUnlock", "HomePanel/ButtonPlay",
                              "HomePanel/ButtonMultiplayer", "CharacterPanel/ButtonSelect",
                              "CharacterPanel/ButtonUnlock", "GaragePanel/ButtonNext",
                              "ScenePanel/ButtonPlayOffline", "ScenePanel/ButtonPlayOnline"}),
                          at({"HomePanel/ButtonPrev", "HomePanel/ButtonNext", "CharacterPanel/ButtonPrev",
                              "CharacterPanel/ButtonNext"}));
}

}  // namespace

// The account adds its dialogs to CanvasMenu and its own entries to the home panel. BuildMenu
// makes both, so BuildMenuAccount has to come after it.
void BuildMenuScene(Scene&) {
    BuildLoadingManager();
    BuildAds();
    BuildMenu();
    BuildMenuRemoteContent();
    BuildMenuAccount();
}

}  // namespace kv
