/*
 * Builds the graphics and sound settings screens, the sound manager and the button theme in code.
 * Small helpers lay the controls out in numbered rows, and the two screen builders connect those
 * controls to a menu component that does the actual setting. BuildPlaySettings puts both screens
 * on one canvas with the buttons that open and close them. The callbacks hold plain pointers to
 * components and panels, so those objects must live as long as the controls that call them.
 */
#include "content/ui/SettingsScreens.h"

#include "content/audio/UiSounds.h"
#include "content/ui/UiFactory.h"
#include "game/settings/AudioSettingsMenu.h"
#include "game/settings/DebugMenu.h"
#include "game/settings/GameMenuController.h"
#include "game/settings/GraphicsSettingsMenu.h"
#include "game/settings/SoundManager.h"
#include "game/settings/TogglePanel.h"
#include "game/settings/UIHeader.h"
#include "game/settings/UIThemeManager.h"
#include "platform/audio.h"

#include <functional>
#include <string>

namespace kv::ui {

namespace {

constexpr float kLabelX = 260.0f;    // left column: what a row sets
constexpr float kValueX = 1260.0f;   // right column: the value shown
constexpr float kRowTop = -250.0f;
constexpr float kRowStep = -130.0f;

/// A button's action followed by the interface click.
std::function<void()> Clicked(std::function<void()> action) {
    // The closure owns the moved-in action and runs it before the click. An empty std::function
    // would throw when the button is pressed, so callers must pass a real one.
    return [action = std::move(action)] {
        action();
        SoundManager::playClick();
    };
}

// Positions hang from the panel's top left corner, so y grows more negative downwards: row 0 is at
// -250 and row 3 at -250 - 3 * 130 = -640.
Vector2 Row(int row, float x) { return {x, kRowTop + kRowStep * static_cast<float>(row)}; }

void Label(Transform* parent, std::string name, std::string text, int row) {
    auto* go = MakeBox(std::move(name), parent, {0, 1}, Row(row, kLabelX), {400, 100});
    AddText(go, std::move(text), 40, palette::text, TextAnchor::MiddleLeft);
}

// The text starts empty and is returned so that the caller can store it in its menu component and
// move it where wide controls need the room.
Text* Value(Transform* parent, std::string name, int row) {
    auto* go = MakeBox(std::move(name), parent, {0, 1}, Row(row, kValueX), {320, 100});
    return AddText(go, "", 40, palette::text);
}

/// The panel's header bar: title, save (yes) and the panel's close button (no).
void Header(GameObject* panel, std::string title, std::function<void()> save) {
    auto* bar = MakeBox("Header", panel->transform(), {0.5f, 1}, {0, -90}, {1920, 140});
    auto* header = bar->AddComponent<UIHeader>();
    header->headerImage = AddImage(bar, palette::button, false);
    auto* titleObject = MakeBox("Title", bar->transform(), {0.5f, 0.5f}, {0, 0}, {900, 120});
    header->headerText = AddText(titleObject, std::move(title), 64, palette::text);
    // Save sits 260 left of the close button at -150, which leaves a gap of 20 between two buttons
    // 240 wide.
    header->buttonYes = MakeButton("ButtonSave", bar->transform(), "Save", {1, 0.5f}, {-410, 0}, {240, 100},
                                   Clicked(std::move(save)));
    // The panel's own close button is moved into the bar rather than made anew, so it keeps its
    // action. It must therefore exist, under this name and directly below the panel, before Header
    // runs; otherwise buttonNo stays unset.
    if (Transform* close = panel->transform()->Find("ButtonClose")) {
        close->SetParent(bar->transform(), false);
        close->SetAsLastSibling();
        auto* rect = close->gameObject()->GetComponent<RectTransform>();
        // The button was placed from the panel's top right corner. Inside the bar it is measured
        // from the middle of the right edge, so y becomes 0: the bar itself already sits 90 below
        // the top.
        rect->SetAnchors({1, 0.5f}, {1, 0.5f});
        rect->SetAnchoredPosition({-150, 0});
        header->buttonNo = close->gameObject()->GetComponent<Button>();
    }
}

Toggle* MakeToggle(std::string name, Transform* parent, Vector2 anchor, Vector2 position) {
    auto* go = MakeBox(std::move(name), parent, anchor, position, {90, 90});
    AddImage(go, {0.9f, 0.9f, 0.9f, 1});
    auto* toggle = go->AddComponent<Toggle>();
    auto* check = MakeStretch("Checkmark", go->transform(), 18.0f);
    toggle->SetGraphic(AddImage(check, palette::button, false));
    return toggle;
}

Slider* MakeSlider(std::string name, Transform* parent, Vector2 anchor, Vector2 position) {
    auto* go = MakeBox(std::move(name), parent, anchor, position, {700, 60});
    AddImage(go, {0.25f, 0.27f, 0.3f, 1});
    auto* slider = go->AddComponent<Slider>();
    auto* fill = MakeStretch("Fill", go->transform());
    AddImage(fill, palette::button, false);
    // The slider stretches the handle over its height; this much more sticks out.
    auto* handle = MakeBox("Handle", go->transform(), {0, 0.5f}, {0, 0}, {40, 24});
    AddImage(handle, palette::text, false);
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    slider->SetHandleRect(handle->GetComponent<RectTransform>());
    // A volume of 0 has no finite level in decibels.
    slider->SetMinValue(0.0001f);
    // With the usual 20 * log10 conversion, 0.0001 to 1 spans -80 dB to 0 dB.
    slider->SetMaxValue(1.0f);
    // Set after the range, so that 1 lies inside it, and without notifying, because building the
    // control is not a change by the player.
    slider->SetValueWithoutNotify(1.0f);
    return slider;
}

// Lays out one button per choice. The label is both the button's word and the end of its object
// name ("ButtonShadow" + "Low"), while the number beside it goes to choose unchanged.
void Choices(Transform* parent, int row, std::initializer_list<std::pair<const char*, int>> choices,
             const char* prefix, std::function<void(int)> choose) {
    float x = 620.0f;
    for (auto [label, value] : choices) {
        // Both captures are copies, since the button outlives this call and the list passed to it.
        MakeButton(std::string(prefix) + label, parent, label, {0, 1}, Row(row, x), {150, 100},
                   Clicked([choose, value] { choose(value); }));
        // Buttons 150 wide at steps of 160 leave 10 between them; four of them stand at 620, 780,
        // 940 and 1100.
        x += 160.0f;
    }
}

std::shared_ptr<AudioMixer> Mixer() { return AudioMixer::Find("MasterMixer"); }

AudioSource* MakeSource(GameObject* go, const char* group) {
    auto* source = go->AddComponent<AudioSource>();
    auto mixer = Mixer();
    // Without the mixer the source is still made and returned, just not routed to a group.
    if (mixer) source->SetOutput(mixer, mixer->FindGroup(group));
    return source;
}

}  // namespace

// The menu component goes on host and its controls on panel; BuildPlaySettings passes one object
// for both. The button callbacks keep the menu pointer, so host must not be destroyed before the
// panel.
void BuildGraphicsScreen(GameObject* panel, GameObject* host) {
    auto* menu = host->AddComponent<GraphicsSettingsMenu>();
    // This engine's levels are Low, Medium and High: its highest stands for the designer's "High".
    menu->DefaultSettings.Qualitylevel = 2;
    Header(panel, "Graphics", [menu] { menu->UI_SaveSettings(); });
    Transform* p = panel->transform();

    Label(p, "LabelQuality", "Quality", 0);
    // This row and the frame rate row pass a signed step, here -1 or 1, while the shadow and
    // anti-aliasing rows pass the chosen value itself.
    MakeButton("ButtonQualityDown", p, "<", {0, 1}, Row(0, 700), {120, 100},
               Clicked([menu] { menu->UI_SetQualityLevel(-1); }));
    MakeButton("ButtonQualityUp", p, ">", {0, 1}, Row(0, 860), {120, 100},
               Clicked([menu] { menu->UI_SetQualityLevel(1); }));
    menu->qualityLevelText = Value(p, "QualityLevelText", 0);

    Label(p, "LabelFPSTarget", "Frame rate", 1);
    MakeButton("ButtonFPSDown", p, "-10", {0, 1}, Row(1, 700), {120, 100},
               Clicked([menu] { menu->UI_SetFPSTarget(-10); }));
    MakeButton("ButtonFPSUp", p, "+10", {0, 1}, Row(1, 860), {120, 100},
               Clicked([menu] { menu->UI_SetFPSTarget(10); }));
    menu->fpsTargetText = Value(p, "FPSTargetText", 1);

    Label(p, "LabelShadows", "Shadows", 2);
    Choices(p, 2, {{"Low", 0}, {"Medium", 1}, {"High", 2}, {"VeryHigh", 3}}, "ButtonShadow",
            [menu](int r) { menu->UI_SetShadowResolution(r); });
    menu->shadowResolutionText = Value(p, "ShadowResolutionText", 2);
    // Moved right from 1260, because the fourth choice button already stands at 1100.
    menu->shadowResolutionText->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition(Row(2, 1400));

    Label(p, "LabelAntiAliasing", "Anti-aliasing", 3);
    // The numbers are sample counts and not positions in the list: "8x" passes 8, not 3.
    Choices(p, 3, {{"Off", 0}, {"2x", 2}, {"4x", 4}, {"8x", 8}}, "ButtonAA",
            [menu](int n) { menu->UI_SetAntiAliasing(n); });
    menu->antiAliasingText = Value(p, "AntiAliasingText", 3);
    menu->antiAliasingText->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition(Row(3, 1400));

    Label(p, "LabelMirror", "Cab mirrors", 4);
    menu->mirrorToggle = MakeToggle("MirrorToggle", p, {0, 1}, Row(4, 700));
    // The new state is ignored, because UI_ToggleMirror takes no argument. The click is played
    // here by hand, as Clicked wraps only actions without parameters.
    menu->mirrorToggle->onValueChanged.AddListener([menu](bool) {
        menu->UI_ToggleMirror();
        SoundManager::playClick();
    });

    MakeButton("ButtonReset", p, "Defaults", {0, 1}, Row(5, 780), {360, 100},
               Clicked([menu] { menu->UI_ResetToDefault(); }));
}

// soundManager is read only when debug is true, and may be null even then.
void BuildSoundScreen(GameObject* panel, GameObject* host, GameObject* soundManager, bool debug) {
    auto* menu = host->AddComponent<AudioSettingsMenu>();
    menu->masterMixer = Mixer();
    Header(panel, "Sound", [menu] { menu->UI_SaveSettings(); });
    Transform* p = panel->transform();

    // The slider and text members are references to the menu's own fields, so assigning them in
    // the loop below fills the menu directly.
    struct Channel {
        const char* label;
        const char* name;
        Ref<Slider>& slider;
        Ref<Text>& text;
        void (AudioSettingsMenu::*set)(float);
    };
    // The second string is the stem of the object names: "MainVolume" gives "LabelMainVolume",
    // "MainVolumeSlider" and "MainVolumeText".
    Channel channels[] = {
        {"Main", "MainVolume", menu->mainVolumeSlider, menu->mainVolumeText, &AudioSettingsMenu::UI_SetMainVolume},
        {"Effects", "FXsVolume", menu->fxsVolumeSlider, menu->fxsVolumeText, &AudioSettingsMenu::UI_SetFXsVolume},
        {"Music", "MusicVolume", menu->musicVolumeSlider, menu->musicVolumeText, &AudioSettingsMenu::UI_SetMusicVolume},
    };
    int row = 0;
    for (Channel& c : channels) {
        Label(p, std::string("Label") + c.name, c.label, row);
        c.slider = MakeSlider(std::string(c.name) + "Slider", p, {0, 1}, Row(row, 900));
        // The member pointer is copied into the callback because channels is gone once this
        // function returns. No click is played here, as a drag can report many values.
        c.slider->onValueChanged.AddListener([menu, set = c.set](float v) { (menu->*set)(v); });
        c.text = Value(p, std::string(c.name) + "Text", row);
        c.text->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition(Row(row, 1400));
        ++row;
    }
    // The loop leaves row at 3, so Mute takes the next free row, at y -640.
    Label(p, "LabelMute", "Mute", row);
    menu->muteToggle = MakeToggle("MuteToggle", p, {0, 1}, Row(row, 620));
    menu->muteToggle->onValueChanged.AddListener([menu](bool) {
        menu->UI_ToggleMute();
        SoundManager::playClick();
    });

    // The play scene's sound screen ends here; what follows is built only for a caller that asks
    // for the debug panel.
    if (!debug) return;
    // Below the volume rows: the report on the left, the reset on the right.
    auto* debugPanel = MakeBox("DebugPanel", p, {1, 0}, {-520, 200}, {1000, 360});
    AddImage(debugPanel, palette::panel, false);
    auto* debugMenu = debugPanel->AddComponent<DebugMenu>();
    debugMenu->debugOn = true;
    debugMenu->masterMixer = menu->masterMixer;
    auto* textObject = MakeBox("DebugText", debugPanel->transform(), {0, 0.5f}, {330, 0}, {640, 340});
    debugMenu->debugText = AddText(textObject, "", 19, palette::text, TextAnchor::UpperLeft);
    auto* controller = debugPanel->AddComponent<GameMenuController>();
    debugMenu->clearSaveObj = MakeButton("ButtonClearSave", debugPanel->transform(), "Clear settings", {1, 0.5f},
                                         {-170, 0}, {300, 110},
                                         Clicked([controller] { controller->DeleteSavedSettings(); }))
                                  ->gameObject();
    auto* sample = GameObject::Create("FXsAudio", debugPanel->transform());
    // The sample has its own source in the "FX" group, apart from the music source taken from the
    // sound manager below.
    auto* fx = MakeSource(sample, "FX");
    fx->clip = Resources::Load<AudioClip>(kFxSample);
    debugMenu->fxsAudio = fx;
    if (soundManager) debugMenu->musicAudio = soundManager->GetComponent<AudioSource>();

    // Folds the debug panel away and back.
    auto* fold = MakeButton("ButtonDebug", p, "Debug", {1, 0}, {-150, 440}, {240, 90}, [] {});
    // TogglePanel sits on the button itself, so the button is made with an empty action first and
    // gets its real one as a listener afterwards. The button belongs to the screen and not to the
    // debug panel, so it stays visible to unfold the panel again.
    auto* toggle = fold->gameObject()->AddComponent<TogglePanel>();
    toggle->dropDownPanelObj = debugPanel;
    fold->onClick.AddListener(Clicked([toggle] { toggle->Button_ToggleDropDownPanel(); }));
}

GameObject* BuildPlaySettings() {
    auto* canvas = MakeCanvas("CanvasSettings", 10);
    auto panel = [canvas](const char* name) {
        auto* go = MakeStretch(name, canvas->transform());
        AddImage(go, palette::panel);
        // The name matters: Header looks for "ButtonClose" and moves it into its bar, so this
        // button has to be made before the screen is built.
        MakeButton("ButtonClose", go->transform(), "Close", {1, 1}, {-150, -90}, {240, 100},
                   Clicked([go] { go->SetActive(false); }));
        return go;
    };
    auto* graphics = panel("SettingPanel");
    BuildGraphicsScreen(graphics, graphics);
    auto* sound = panel("SoundPanel");
    BuildSoundScreen(sound, sound, nullptr, /*debug=*/false);
    // Beside the menu button of the driving controls; drawn first, so an open screen covers them.
    auto* soundButton = MakeButton("ButtonSound", canvas->transform(), "Sound", {0, 1}, {670, -70}, {240, 90},
                                   Clicked([sound] { sound->SetActive(true); }));
    // The Settings button is sent to the front of the order after this one, so the canvas draws
    // Settings, Sound, the graphics screen and then the sound screen.
    soundButton->transform()->SetAsFirstSibling();
    auto* settingButton = MakeButton("ButtonSetting", canvas->transform(), "Settings", {0, 1}, {410, -70},
                                     {240, 90}, Clicked([graphics] { graphics->SetActive(true); }));
    settingButton->transform()->SetAsFirstSibling();
    // Both screens start hidden; the two buttons above show them and each screen's close button
    // hides it again.
    graphics->SetActive(false);
    sound->SetActive(false);
    return canvas;
}

GameObject* BuildSoundManager(bool music) {
    auto* go = GameObject::Create("SoundManager");
    // One source serves either use. Without music it has no clip to loop, so it is routed with the
    // effects.
    auto* source = MakeSource(go, music ? "Music" : "FX");
    auto* manager = go->AddComponent<SoundManager>();
    manager->clickClip = Resources::Load<AudioClip>(kClickSound);
    manager->musicClip = Resources::Load<AudioClip>(kMenuMusic);
    source->loop = true;  // the music; the clicks are one-shots over it
    source->playOnAwake = music;
    // The manager gets musicClip in both cases, but only the music variant puts it on the source,
    // where playOnAwake can start it.
    if (music) source->clip = manager->musicClip;
    return go;
}

GameObject* BuildThemeManager(std::vector<Button*> navbar, std::vector<Button*> sidebar, std::vector<Button*> main,
                              std::vector<Button*> arrows) {
    auto* go = GameObject::Create("UIThemeManager");
    auto* theme = go->AddComponent<UIThemeManager>();
    auto list = [](const std::vector<Button*>& buttons) { return std::vector<Ref<Button>>(buttons.begin(), buttons.end()); };
    // The four lists are filled before the theme calls below, so the buttons must already exist
    // when this function is called.
    theme->navbarButtons = list(navbar);
    theme->sidebarButtons = list(sidebar);
    theme->mainButtons = list(main);
    theme->ArrowButtons = list(arrows);
    // What the authoring tool does whenever the theme is edited: the look is baked into the scene.
    theme->AutoDetectTheme();
    theme->ApplyThemeInEditor();
    return go;
}

void RegisterTheme() {
    // An already registered theme is kept, which makes a second call harmless and lets a theme
    // added earlier take precedence over these values.
    if (Resources::Load<UIThemeConfig>("UIThemeConfig")) return;
    auto theme = std::make_shared<UIThemeConfig>();
    theme->NavbarColor = {0.10f, 0.32f, 0.58f, 1.0f};
    theme->buttonFont = "DejaVuSans-Bold";
    theme->buttonFontSize = 34.0f;
    // The same colour the header bars, slider fills and checkmarks use, so themed main buttons
    // match them.
    theme->MainColor = palette::button;
    theme->headerFont = "DejaVuSansCondensed-Bold";
    theme->headerFontSize = 64.0f;
    theme->buttonColorNo = {0.42f, 0.44f, 0.48f, 1.0f};
    // The pointer is moved away here, so all fields have to be set above this line.
    Resources::Add<UIThemeConfig>("", "UIThemeConfig", std::move(theme));
}

}  // namespace kv::ui
