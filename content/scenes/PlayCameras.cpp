#include "content/scenes/PlayCameras.h"

#include "content/ui/DrivingOnly.h"
#include "content/ui/UiFactory.h"
#include "game/cameras/CameraController.h"
#include "game/cameras/CameraRotate.h"
#include "game/cameras/CameraSetting.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/MinimapManager.h"
#include "game/navigation/MinimapMarker.h"
#include "game/navigation/NorthIcon.h"
#include "game/vehicle/DoorController.h"
#include "platform/rendering.h"

#include <cmath>

namespace kv {

namespace {

constexpr int kRadarTexture = 256;  // pixels a side of the radar's drawn pictures
const Color kRadarRim{0.98f, 0.74f, 0.18f, 1.0f};
const Color kRadarMask{0.08f, 0.10f, 0.13f, 1.0f};
const Color kDestination{0.25f, 0.65f, 1.0f, 1.0f};
const Color kCrane{1.0f, 0.45f, 0.1f, 1.0f};
const Color kNorth{0.9f, 0.15f, 0.15f, 1.0f};

// A picture drawn pixel by pixel from a shade function of the point in -1..1.
std::shared_ptr<const Sprite> Drawn(std::string name, const std::function<Color(float x, float y)>& shade) {
    auto texture = std::make_shared<Texture2D>(kRadarTexture, kRadarTexture);
    for (int y = 0; y < kRadarTexture; ++y)
        for (int x = 0; x < kRadarTexture; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / kRadarTexture * 2.0f - 1.0f;
            float v = (static_cast<float>(y) + 0.5f) / kRadarTexture * 2.0f - 1.0f;
            texture->SetPixel(x, y, shade(u, v));
        }
    texture->Apply();
    texture->name = name;
    return std::make_shared<const Sprite>(Sprite{std::move(name), texture, {0, 0, kRadarTexture, kRadarTexture}});
}

// Dark outside the disc, a rim at its edge, clear inside: the minimap picture shows through.
std::shared_ptr<const Sprite> RadarFrame() {
    return Drawn("RadarFrame", [](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        if (r > 1.0f) return kRadarMask;
        if (r > 0.94f) return kRadarRim;
        return Color{0, 0, 0, 0};
    });
}

// An arrow pointing up.
std::shared_ptr<const Sprite> Arrow() {
    return Drawn("RadarArrow", [](float x, float y) {
        bool inside = y > -0.8f && y < 0.9f && std::abs(x) < (0.9f - y) * 0.45f && !(y < -0.4f && std::abs(x) < 0.3f);
        return inside ? Color::white : Color{0, 0, 0, 0};
    });
}

// A round dot.
std::shared_ptr<const Sprite> Dot() {
    return Drawn("RadarDot", [](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        return r <= 1.0f ? Color::white : Color{0, 0, 0, 0};
    });
}

// The radar's looks, drawn once for the scene: every marker, arrow and frame of both canvases
// shows one of these (a picture per marker cost seconds and a gigabyte on a map of many points).
struct RadarSprites {
    std::shared_ptr<const Sprite> dot = Dot();
    std::shared_ptr<const Sprite> arrow = Arrow();
    std::shared_ptr<const Sprite> frame = RadarFrame();
};

// The mode label and the look buttons of the canvas that shows: each canvas has its own, and
// the rig names the one of the half the game mode switched on.
class RigLabels final : public Component {
public:
    Ref<CameraController> rig;
    Ref<Text> noCam;
    Ref<GameObject> looks;
    void OnEnable() override {
        if (!rig) return;
        rig->NoCam = noCam;
        rig->CameraLooks = looks;
        if (noCam) noCam->SetText(std::string(CameraController::ModeName(rig->mode)));
        if (looks) looks->SetActive(rig->mode == CameraController::Mode::Driver);
    }
};

// Where a canvas puts the mode buttons and their label: offline in the top row left of the hide
// button (narrow enough to stay clear of the Sound button on a 4:3 screen), online (whose top
// row holds the room's line) down the left under the get-out row.
struct ModeButtonPlaces {
    Vector2 anchor;
    Vector2 camera, cab, orbit, label;
    Vector2 size;
};
constexpr ModeButtonPlaces kTopRow{{1, 1}, {-362, -70}, {-554, -70}, {-746, -70}, {-362, -150}, {180, 90}};
constexpr ModeButtonPlaces kLeftColumn{{0, 1}, {460, -275}, {280, -275}, {100, -275}, {460, -355}, {160, 80}};

void BuildModeButtons(Transform* canvas, CameraController* rig, const ModeButtonPlaces& at) {
    ui::MakeButton("NextCameraMode", canvas, "Camera", at.anchor, at.camera, at.size,
                   ui::WithClickSound([rig] { rig->NextCameraMode(); }));
    ui::MakeButton("CameraSopir", canvas, "Cab", at.anchor, at.cab, at.size,
                   ui::WithClickSound([rig] { rig->CameraSopir(); }));
    ui::MakeButton("CameraOrbit", canvas, "Orbit", at.anchor, at.orbit, at.size,
                   ui::WithClickSound([rig] { rig->CameraOrbit(); }));
    auto* label = ui::MakeBox("NoCam", canvas, at.anchor, at.label, {200, 50});
    rig->NoCam = ui::AddText(label, std::string(CameraController::ModeName(rig->mode)), 36, ui::palette::text);
    label->GetComponent<Text>()->SetRaycastTarget(false);

    // The cab view's look buttons turn the head on the rig's camera while held.
    auto* cameraObject = rig->GetComponentInChildren<Camera>(true)->gameObject();
    auto* head = cameraObject->GetComponent<CameraRotate>();
    if (!head) head = cameraObject->AddComponent<CameraRotate>();
    auto* looks = ui::MakeStretch("CameraLooks", canvas);
    // Either side of the horn panel, below the top row, above the lamp row.
    auto look = [&](const char* name, const char* text, float x, void (CameraRotate::*press)(),
                    void (CameraRotate::*release)()) {
        auto* go = ui::MakeBox(name, looks->transform(), {0.5f, 1}, {x, -300}, {160, 90});
        ui::AddImage(go, ui::palette::button);
        ui::AddText(ui::MakeStretch("Text", go->transform()), text, 36, ui::palette::text);
        auto* hub = go->AddComponent<PointerEventHub>();
        hub->onPointerDown.AddListener([head, press](PointerEventData&) { (head->*press)(); });
        hub->onPointerUp.AddListener([head, release](PointerEventData&) { (head->*release)(); });
    };
    look("KeKiri", "< Look", -330, &CameraRotate::KeKiri, &CameraRotate::NoKiri);
    look("KeKanan", "Look >", 330, &CameraRotate::KeKanan, &CameraRotate::NoKanan);
    // The stretch itself takes no touches: only its two buttons do.
    looks->SetActive(rig->mode == CameraController::Mode::Driver);
    rig->CameraLooks = looks;
    auto* labels = canvas->gameObject()->AddComponent<RigLabels>();
    labels->rig = rig;
    labels->noCam = rig->NoCam;
    labels->looks = looks;
}

// The driving rig stops on foot: its buttons, its label (and offline the hide button) go with
// the driving panel.
void FollowTheDrivingPanel(GameObject* canvas, std::initializer_list<const char*> names) {
    Transform* panel = canvas->transform()->Find("PanelKontrol");
    if (!panel) return;
    auto* drivingOnly = canvas->AddComponent<ui::DrivingOnly>();
    drivingOnly->panel = panel->gameObject();
    for (const char* name : names)
        if (Transform* control = canvas->transform()->Find(name)) drivingOnly->controls.push_back(control->gameObject());
}

void BuildDoorButtons(GameObject* canvas) {
    auto* doors = canvas->AddComponent<DoorController>();
    Transform* parent = canvas->transform();
    // Two rows under the Jobs button, hung from the top so that the lamp row keeps clear below.
    const std::tuple<const char*, const char*, Vector2, void (DoorController::*)()> buttons[] = {
        {"BukaPintuKiri", "Door L", {110, -275}, &DoorController::BukaPintuKiri},
        {"BukaPintuKanan", "Door R", {310, -275}, &DoorController::BukaPintuKanan},
        {"BukaPintuAtas", "Bonnet", {110, -365}, &DoorController::BukaPintuAtas},
        {"BukaPintuBawah", "Tailgate", {310, -365}, &DoorController::BukaPintuBawah},
    };
    // The controller plays the click itself.
    for (auto [name, label, at, press] : buttons)
        ui::MakeButton(name, parent, label, {0, 1}, at, {180, 80}, [doors, press] { (doors->*press)(); });
}

// Keeps the minimap camera's picture exactly under the radar, whatever the window's shape: a
// square of screen in the corner, where a fixed fraction of the screen would stretch on 4:3.
class RadarViewport final : public Component {
public:
    Ref<Camera> camera;
    void LateUpdate() override {
        auto* rt = GetComponent<RectTransform>();
        if (!camera || !rt) return;
        const Rect r = rt->ScreenRect();
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        camera->rect = {r.x / w, r.y / h, r.width / w, r.height / h};
    }
};

// The radar sits exactly over the minimap camera's picture. Its map turns with the truck under a
// frame that does not: dark outside the disc, so the camera's square never shows.
void BuildRadar(GameObject* canvas, Camera* minimapCamera, const RadarSprites& sprites) {
    // Below the top row's camera label, in from the right edge.
    constexpr float side = 345.6f;
    auto* holder = ui::MakeBox("Radar", canvas->transform(), {1, 1}, {-40 - side / 2, -200 - side / 2}, {side, side});
    if (minimapCamera) {
        auto* viewport = holder->AddComponent<RadarViewport>();
        viewport->camera = minimapCamera;
        viewport->LateUpdate();
    }
    auto* radar = ui::MakeStretch("Minimap", holder->transform());
    ui::MakeStretch("InnerMap", radar->transform());
    auto* markers = ui::MakeStretch("MarkerGroup", radar->transform());
    auto mark = [&](const char* tag, Color color, float size) {
        for (GameObject* object : GameObject::FindGameObjectsWithTag(tag)) {
            auto* go = ui::MakeBox(std::string("Marker") + object->name(), markers->transform(), {0.5f, 0.5f}, {0, 0},
                                   {size, size});
            ui::AddImage(go, color, false)->SetSprite(sprites.dot);
            auto* marker = go->AddComponent<MinimapMarker>();
            marker->target = object->transform();
            marker->markerSize = size;
        }
    };
    mark("Teleport", kDestination, 26);
    mark("Crane", kCrane, 22);
    // North: a red pointer on the rim that turns round with the map, upright itself.
    auto* north = ui::MakeBox("NorthIcon", radar->transform(), {0.5f, 1}, {0, -32}, {30, 30});
    ui::AddImage(north, kNorth, false)->SetSprite(sprites.arrow);
    north->AddComponent<NorthIcon>();
    auto* arrow = ui::MakeBox("MapArrow", radar->transform(), {0.5f, 0.5f}, {0, 0}, {34, 34});
    ui::AddImage(arrow, Color::white, false)->SetSprite(sprites.arrow);
    auto* frame = ui::MakeStretch("Frame", holder->transform());
    ui::AddImage(frame, Color::white, false)->SetSprite(sprites.frame);
    // The distance left to the job, low in the disc (the route is an offline one).
    auto* distance = ui::MakeBox("DistanceLeft", holder->transform(), {0.5f, 0}, {0, 52}, {170, 44});
    auto* distanceText = ui::AddText(distance, "", 34, ui::palette::text);
    distanceText->SetRaycastTarget(false);
    distance->SetActive(false);
    if (canvas->name() == "CanvasOffline")
        if (auto* route = GameObject::Find("GPSRoute", true)) route->GetComponent<GPSRoute>()->distanceText = distanceText;
    auto* manager = radar->AddComponent<MinimapManager>();
    // The minimap camera's picture spans about this far from the truck.
    manager->radarDistance = minimapCamera && minimapCamera->orthographic ? minimapCamera->orthographicSize : 40.0f;
}

void BuildViewDistance(CameraController* rig) {
    GameObject* panel = GameObject::Find("SettingPanel", true);
    if (!panel) return;
    auto* setting = panel->AddComponent<CameraSetting>();
    Transform* p = panel->transform();
    // The row of the defaults button has room on its right.
    auto* label = ui::MakeBox("LabelFarClip", p, {0, 1}, {1120, -900}, {400, 100});
    ui::AddText(label, "View distance", 40, ui::palette::text, TextAnchor::MiddleLeft);
    auto* go = ui::MakeBox("FarClipSlider", p, {0, 1}, {1580, -900}, {520, 60});
    ui::AddImage(go, {0.25f, 0.27f, 0.3f, 1});
    auto* slider = go->AddComponent<Slider>();
    auto* fill = ui::MakeStretch("Fill", go->transform());
    ui::AddImage(fill, ui::palette::button, false);
    auto* handle = ui::MakeBox("Handle", go->transform(), {0, 0.5f}, {0, 0}, {40, 24});
    ui::AddImage(handle, ui::palette::text, false);
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    slider->SetHandleRect(handle->GetComponent<RectTransform>());
    slider->SetMinValue(100.0f);
    slider->SetMaxValue(3000.0f);
    slider->SetWholeNumbers(true);
    auto* text = ui::MakeStretch("FarClipText", go->transform());
    setting->farClipText = ui::AddText(text, "", 34, ui::palette::text);
    setting->farClipText->SetRaycastTarget(false);
    setting->farClipSlider = slider;
    if (Camera* camera = rig->GetComponentInChildren<Camera>(true)) setting->currentFarClip = camera->farClipPlane;
    slider->onValueChanged.AddListener([setting](float v) { setting->UI_SetFarClip(v); });
    if (Transform* save = p->Find("Header/ButtonSave"))
        if (auto* button = save->gameObject()->GetComponent<Button>())
            button->onClick.AddListener([setting] { setting->UI_SaveSettings(); });
}

}  // namespace

void BuildCameraControls() {
    GameObject* rigObject = GameObject::Find("CameraController", true);
    GameObject* canvas = GameObject::Find("CanvasOffline", true);
    CameraController* rig = rigObject ? rigObject->GetComponent<CameraController>() : nullptr;
    if (!rig || !canvas) {
        Log::Error("[PlayCameras] The play scene has no camera rig or no offline canvas; no camera controls");
        return;
    }
    GameObject* minimapObject = GameObject::Find("MinimapCamera", true);
    BuildModeButtons(canvas->transform(), rig, kTopRow);
    FollowTheDrivingPanel(canvas, {"NextCameraMode", "CameraSopir", "CameraOrbit", "NoCam", "ButtonHideControl"});
    BuildDoorButtons(canvas);
    Camera* minimapCamera = minimapObject ? minimapObject->GetComponent<Camera>() : nullptr;
    const RadarSprites sprites;
    BuildRadar(canvas, minimapCamera, sprites);
    // Online too: the same camera buttons, and the same radar framing the room's truck (without
    // it the camera's bare square shows).
    if (GameObject* online = GameObject::Find("CanvasOnline", true)) {
        BuildModeButtons(online->transform(), rig, kLeftColumn);
        BuildRadar(online, minimapCamera, sprites);
        FollowTheDrivingPanel(online, {"NextCameraMode", "CameraSopir", "CameraOrbit", "NoCam"});
        // Under the lobby and the dialogs, which cover them, as they cover the driving panel.
        if (Transform* panel = online->transform()->Find("PanelKontrol"))
            for (const char* name : {"CameraLooks", "NoCam", "CameraOrbit", "CameraSopir", "NextCameraMode", "Radar"})
                if (Transform* t = online->transform()->Find(name)) t->SetSiblingIndex(panel->GetSiblingIndex() + 1);
    }
    // The offline canvas is the one that names its label first.
    if (auto* labels = canvas->GetComponent<RigLabels>()) labels->OnEnable();
    BuildViewDistance(rig);
}

}  // namespace kv
