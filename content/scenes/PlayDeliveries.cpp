/*
 * Builds the delivery job's part of the play scene: the manager object, its offer list in the jobs
 * panel, the "delivered" panel and the status, money and cancel controls on the driving panel.
 * BuildDeliveries creates the DeliveryManager first, because the other builders either read its
 * rules or store their widgets in its fields. Control then runs through the buttons, which call
 * TakeDelivery, CloseDelivered and Cancel on that manager. The texts start empty here.
 */
#include "content/scenes/PlayDeliveries.h"

#include "content/deliveries/DeliveryTable.h"
#include "content/shapes/MeshShapes.h"
#include "content/ui/UiFactory.h"
#include "game/deliveries/DeliveryManager.h"
#include "game/deliveries/DeliveryOfferList.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/GPSRoute.h"
#include "game/navigation/JobListGenerator.h"
#include "game/navigation/TeleportManager.h"

namespace kv {

namespace {

// Width and height of one offer row; BuildOfferList also derives the spacing between rows from the
// height.
constexpr Vector2 kRow{660, 76};

// Crates strapped above the truck's body, in a load colour no truck wears.
TemplatePtr LoadMarker() {
    return MakeTemplate("DeliveryLoad", [] {
        auto* root = GameObject::Create("DeliveryLoad");
        // Two material slots: boxes added under 0 take the first material passed to AddMeshObject
        // (crates), those under 1 the second (straps), so the two orders must agree.
        MeshKit kit(2);
        kit.AddBox(0, {0, 0.0f, 0.0f}, {2.0f, 0.9f, 3.2f});
        // Positions are box centres: the lower crate's top is at 0.45, and this one's bottom is
        // 0.85 - 0.4 = 0.45, so they meet.
        kit.AddBox(0, {0, 0.85f, 0.4f}, {1.6f, 0.8f, 1.8f});
        // The straps are 0.05 wider and taller than the lower crate, so they stand 0.025 proud of
        // its faces instead of flickering in the same plane.
        kit.AddBox(1, {0, 0.0f, -1.0f}, {2.05f, 0.95f, 0.12f});
        kit.AddBox(1, {0, 0.0f, 1.0f}, {2.05f, 0.95f, 0.12f});
        AddMeshObject("Crates", root->transform(), kit.Bake("DeliveryLoad"),
                      {MakeMaterial("LoadCrates", {0.93f, 0.45f, 0.08f, 1}), MakeMaterial("LoadStraps", {0.1f, 0.1f, 0.1f, 1})},
                      {0, 3.55f, -1.4f});
        return root;
    });
}

GameObject* OfferRow(Transform* parent, int index, float y) {
    auto* row = ui::MakeBox("Offer_" + std::to_string(index), parent, {0.5f, 1}, {0, y}, kRow);
    ui::AddImage(row, {0.13f, 0.17f, 0.22f, 0.95f}, false);
    ui::AddText(ui::MakeBox("Title", row->transform(), {0, 1}, {260, -20}, {500, 36}), "", 26, ui::palette::ring,
                TextAnchor::MiddleLeft);
    ui::AddText(ui::MakeBox("Detail", row->transform(), {0, 0}, {260, 20}, {500, 36}), "", 20, ui::palette::text,
                TextAnchor::MiddleLeft);
    return row;
}

// Needs manager->rules set beforehand, since the number of rows is fixed here from offerCount;
// without rules the list has no rows. The box hangs by its centre, so -70 - 155 puts its top edge
// 70 below the panel's top.
void BuildOfferList(GameObject* jobsPanel, DeliveryManager* manager) {
    // Above the destinations ("Content"), 310 high.
    auto* box = ui::MakeBox("Deliveries", jobsPanel->transform(), {0.5f, 1}, {0, -70 - 155}, {680, 310});
    ui::AddText(ui::MakeBox("Header", box->transform(), {0.5f, 1}, {0, -15}, {660, 30}), "Deliveries", 26);
    auto* list = box->AddComponent<DeliveryOfferList>();
    list->manager = manager;
    Ref<DeliveryManager> ref = manager;
    Ref<GameObject> panelRef = jobsPanel;
    const int rows = manager->rules ? manager->rules->offerCount : 0;
    for (int i = 0; i < rows; ++i) {
        // Row centres step down by 82 (76 high plus a gap of 6): row 0 at -72, row 1 at -154.
        auto* row = OfferRow(box->transform(), i, -34 - kRow.y / 2 - i * (kRow.y + 6));
        // The row's index is captured by value and is the offer number given to TakeDelivery. The
        // jobs panel closes after the call whatever came of it.
        ui::MakeButton("ButtonTake", row->transform(), "Take", {1, 0.5f}, {-70, 0}, {120, 56}, [ref, panelRef, i] {
            if (ref) ref->TakeDelivery(i);
            if (panelRef) panelRef->SetActive(false);
        });
        // Rows go in by index, so a row's place in the list matches the number its button sends.
        list->rows.emplace_back(row);
    }
    list->emptyText = ui::AddText(ui::MakeBox("Empty", box->transform(), {0.5f, 1}, {0, -110}, {640, 60}),
                                  "No deliveries for this truck", 26);
    ui::AddText(ui::MakeBox("Rules", box->transform(), {0.5f, 0}, {0, 20}, {660, 36}),
                "Cancelling, leaving the game or a teleport while loaded ends it unpaid.", 20,
                {0.85f, 0.85f, 0.85f, 1});
}

void BuildDeliveredPanel(GameObject* canvas, DeliveryManager* manager) {
    auto* panel = ui::MakeBox("PanelDelivered", canvas->transform(), {0.5f, 0.5f}, {0, 40}, {620, 420});
    ui::AddImage(panel, ui::palette::panel);
    ui::AddText(ui::MakeBox("Header", panel->transform(), {0.5f, 1}, {0, -45}, {560, 60}), "Delivered!", 40,
                ui::palette::ring);
    manager->deliveredText =
        ui::AddText(ui::MakeBox("Text", panel->transform(), {0.5f, 0.5f}, {0, 10}, {560, 230}), "", 28);
    Ref<DeliveryManager> ref = manager;
    ui::MakeButton("ButtonOK", panel->transform(), "OK", {0.5f, 0}, {0, 55}, {200, 70},
                   [ref] { if (ref) ref->CloseDelivered(); });
    manager->panelDelivered = panel;
    // Hidden once built; the manager keeps the reference to the panel and its text.
    panel->SetActive(false);
}

}  // namespace

// The teleport manager and driving panel must exist, as both are used unchecked. The jobs panel
// should already have its gpsRoute set, because that value is copied once here. Without a
// "PanelJobs" the offers are left out, but the remaining controls are still built.
void BuildDeliveries(GameObject* canvas, GameObject* drivingPanel, GPSManager* gps, TeleportManager* teleport) {
    auto* go = GameObject::Create("DeliveryManager", teleport->transform()->parent());
    auto* manager = go->AddComponent<DeliveryManager>();
    // The manager keeps a pointer to the table, not a copy, and this must come before
    // BuildOfferList reads it.
    manager->rules = &DeliveryTable();
    manager->gpsManager = gps;
    manager->teleportManager = teleport;
    manager->loadPrefab = LoadMarker();

    if (Transform* jobs = canvas->transform()->Find("PanelJobs")) {
        // The same ribbon the job list's GO shows.
        if (auto* list = jobs->gameObject()->GetComponent<JobListGenerator>()) manager->gpsRoute = list->gpsRoute;
        BuildOfferList(jobs->gameObject(), manager);
    }
    BuildDeliveredPanel(canvas, manager);

    // Below the horn panel and right of the left column's buttons, clear of every control.
    manager->statusText = ui::AddText(
        ui::MakeBox("DeliveryStatus", drivingPanel->transform(), {0.5f, 1}, {0, -465}, {760, 40}), "", 28);
    // Shares its line with the cancel button: this text spans -120 to 120 from the centre and the
    // button 140 to 380, which leaves a gap of 20.
    manager->moneyText = ui::AddText(ui::MakeBox("MoneyLevel", drivingPanel->transform(), {0.5f, 1}, {0, -510}, {240, 40}),
                                     "", 28, ui::palette::ring);
    Ref<DeliveryManager> ref = manager;
    auto* cancel = ui::MakeButton("ButtonCancelDelivery", drivingPanel->transform(), "Cancel job", {0.5f, 1},
                                  {260, -510}, {240, 46}, [ref] { if (ref) ref->Cancel(); });
    manager->cancelButton = cancel->gameObject();
}

}  // namespace kv
