/*
 * Builds the offline job screen in one pass and wires its parts to each other. BuildJobs first has
 * the GPS and teleport managers reread the finished world, then makes the idle route object, the
 * teleport prompt and the job panel. The panel's JobListGenerator is handed both managers, the row
 * template, the box the rows go in and the route component, while JobListLayout places whatever
 * rows turn up in that box. Buttons only switch panels or call a manager, so the world and both
 * managers must exist before the build runs.
 */
#include "content/scenes/PlayJobs.h"

#include "content/scenes/PlayRoute.h"
#include "content/ui/UiFactory.h"
#include "game/cameras/CameraController.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/JobListGenerator.h"
#include "game/navigation/TeleportManager.h"
#include "platform/rendering.h"

namespace kv {

namespace {

constexpr Vector2 kItem{660, 70};

// Title and button actions are left empty, so a row does nothing until its user fills them in.
// Across the 660 units the title covers 10 to 330, GO 355 to 465 and Teleport 485 to 655.
TemplatePtr JobItem() {
    return MakeTemplate("JobItem", [] {
        auto* item = ui::MakeBox("JobItem", nullptr, {0.5f, 1}, {0, 0}, kItem);
        ui::AddImage(item, ui::palette::panel, false);
        ui::AddText(ui::MakeBox("Title", item->transform(), {0, 0.5f}, {170, 0}, {320, 60}), "", 28, ui::palette::text,
                    TextAnchor::MiddleLeft);
        ui::MakeButton("ButtonGO", item->transform(), "GO", {1, 0.5f}, {-250, 0}, {110, 56}, {});
        ui::MakeButton("ButtonTeleport", item->transform(), "Teleport", {1, 0.5f}, {-90, 0}, {170, 56}, {});
        return item;
    });
}

// The items stack from the top of the content box; a layout group would do the same.
class JobListLayout : public Component {
public:
    // Positions are worked out afresh each time, so adding or removing a row needs no notice. An
    // inactive child still takes up a slot; a child without a RectTransform is skipped and leaves
    // no gap.
    void LateUpdate() override {
        // Half a row plus a margin of 8 puts the first centre at -43; each further row is 76
        // lower, so the second sits at -119.
        float y = -kItem.y / 2 - 8;
        for (int i = 0; i < transform()->childCount(); ++i) {
            auto* rect = transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>();
            if (!rect) continue;
            rect->SetAnchoredPosition({0, y});
            y -= kItem.y + 6;
        }
    }
};

}  // namespace

void BuildJobs(GameObject* canvas, GameObject* drivingPanel, GPSManager* gps, TeleportManager* teleport) {
    // The manager was made before the world; the nodes and points exist only now.
    gps->RefreshDestinations();
    gps->RefreshNodes();
    teleport->gpsManager = gps;
    teleport->RefreshCranes();

    auto* route = GameObject::Create("GPSRoute");
    auto* gpsRoute = route->AddComponent<GPSRoute>();
    gpsRoute->routeMaterial = RouteMaterial();
    gpsRoute->yOffset = 0.25f + 0.2f;  // the nodes lie on the roads' centrelines, the surface 0.25 m above
    gpsRoute->arrowPrefab = RouteArrow();
    route->SetActive(false);  // no route until a job's GO is pressed
    BuildRoadNetwork();

    auto* fade = ui::MakeStretch("ImageFade", canvas->transform());
    teleport->imageFade = ui::AddImage(fade, {0, 0, 0, 0}, false);

    auto* ready = ui::MakeBox("PanelReadyTeleport", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {520, 220});
    ui::AddImage(ready, ui::palette::panel);
    ui::AddText(ui::MakeBox("Text", ready->transform(), {0.5f, 1}, {0, -50}, {480, 60}), "Ready to teleport", 32);
    // The button handlers run long after this function has returned, so they hold Refs and test
    // them at the press.
    Ref<TeleportManager> tp = teleport;
    Ref<GameObject> readyRef = ready;
    ui::MakeButton("ButtonTeleport", ready->transform(), "Teleport", {0.5f, 0}, {-110, 60}, {200, 70}, [tp, readyRef] {
        if (readyRef) readyRef->SetActive(false);
        if (tp) tp->TombolTeleport();
    });
    ui::MakeButton("ButtonClose", ready->transform(), "Close", {0.5f, 0}, {110, 60}, {200, 70},
                   [readyRef] { if (readyRef) readyRef->SetActive(false); });
    teleport->ReadyTeleportPannel = ready;
    ready->SetActive(false);

    // The deliveries on offer at the top, the destinations below them.
    auto* panel = ui::MakeBox("PanelJobs", canvas->transform(), {0.5f, 0.5f}, {0, -90}, {700, 880});
    ui::AddImage(panel, ui::palette::panel);
    ui::AddText(ui::MakeBox("Header", panel->transform(), {0.5f, 1}, {0, -35}, {500, 50}), "Jobs", 34);
    Ref<GameObject> panelRef = panel;
    ui::MakeButton("ButtonClose", panel->transform(), "X", {1, 1}, {-40, -35}, {60, 56},
                   [panelRef] { if (panelRef) panelRef->SetActive(false); });
    // The nearest crane yard, after the same rewarded ad as a job's Teleport.
    ui::MakeButton("ButtonCrane", panel->transform(), "Nearest crane", {0, 1}, {130, -35}, {230, 56}, [tp, panelRef] {
        if (!tp) return;
        tp->TombolTeleportCrane();
        if (auto* rig = FindObjectOfType<CameraController>()) rig->CameraFollow();
        if (panelRef) panelRef->SetActive(false);
    });
    // The centre is the top edge, 390 below the panel's top, plus half the height of 480. Six rows
    // need 8 + 6 x 70 + 5 x 6 = 458 and fit; a seventh would need 534, and the layout does not
    // clip or scroll.
    auto* content = ui::MakeBox("Content", panel->transform(), {0.5f, 1}, {0, -390 - 240}, {680, 480});
    content->AddComponent<JobListLayout>();
    auto* jobs = panel->AddComponent<JobListGenerator>();
    jobs->gpsManager = gps;
    jobs->teleportManager = teleport;
    jobs->contentParent = content;
    jobs->jobItemPrefab = JobItem();
    jobs->gpsRoute = gpsRoute;
    panel->SetActive(false);

    ui::MakeButton("ButtonJobs", drivingPanel->transform(), "Jobs", {0, 1}, {150, -170}, {220, 80},
                   [panelRef] { if (panelRef) panelRef->SetActive(true); });
}

}  // namespace kv
