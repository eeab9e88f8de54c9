/*
 * Builds the interface and the manager objects for remote content, with one entry point for the
 * menu scene and one for the play scene. The menu side hangs its dialogs, notification switch and
 * link buttons on an existing "CanvasMenu" with its "HomePanel", so that canvas must be built
 * first. The play side attaches a manager to each billboard in the world and to one banner on the
 * screen. Widgets reach their managers through public fields, while button and switch callbacks
 * lead back into FirebaseManager and Link.
 */
#include "content/scenes/RemoteContent.h"

#include "content/ui/UiFactory.h"
#include "game/horns/TeloletDownloader.h"
#include "game/remote/AdsManager.h"
#include "game/remote/BannerDownloader.h"
#include "game/remote/BillboardManager.h"
#include "game/remote/FirebaseManager.h"
#include "game/remote/Link.h"
#include "platform/rendering.h"

namespace kv {

namespace {

// Returns the dialog inactive, so callers can add their content before it is ever seen. Close only
// deactivates it, which lets the same dialog be opened again. The heading's object must stay named
// "Title", as BuildFirebaseManager looks it up.
GameObject* Dialog(const char* name, Transform* canvas, const char* heading, Vector2 size) {
    auto* panel = ui::MakeBox(name, canvas, {0.5f, 0.5f}, {0, 0}, size);
    ui::AddImage(panel, {0.10f, 0.12f, 0.16f, 0.97f});
    auto* title = ui::MakeBox("Title", panel->transform(), {0.5f, 1}, {0, -60}, {size.x - 80, 80});
    ui::AddText(title, heading, 48, ui::palette::ring);
    ui::MakeButton("ButtonClose", panel->transform(), "Close", {1, 0}, {-150, 70}, {220, 90},
                   [panel] { panel->SetActive(false); });
    panel->SetActive(false);
    return panel;
}

void BuildFirebaseManager(Transform* canvas, GameObject* home) {
    auto* manager = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();

    auto* update = Dialog("UpdatePanel", canvas, "A new version is out", {900, 420});
    auto* note = ui::MakeBox("Text", update->transform(), {0.5f, 0.5f}, {0, 20}, {800, 120});
    ui::AddText(note, "Update now for the newest trucks and roads.", 34);
    // The manager is looked up through Instance at the time of the click, and without one the
    // click does nothing.
    ui::MakeButton("ButtonUpdate", update->transform(), "Update", {0, 0}, {170, 70}, {260, 90},
                   [manager] { if (FirebaseManager::Instance) FirebaseManager::Instance->updateLink(); });
    manager->UpdatePanel = update;

    auto* popup = Dialog("PopupPanel", canvas, "", {1000, 560});
    auto* icon = ui::MakeBox("Icon", popup->transform(), {0, 0.5f}, {200, 20}, {260, 260});
    manager->gameIcon = ui::AddImage(icon, Color::white, false);
    // The dialog's own heading doubles as the popup's title field, so the manager can set it like
    // the icon and the description.
    manager->gameTitle = popup->transform()->Find("Title")->gameObject()->GetComponent<Text>();
    auto* description = ui::MakeBox("Description", popup->transform(), {1, 0.5f}, {-320, 20}, {580, 260});
    manager->gameDescription = ui::AddText(description, "", 32, ui::palette::text, TextAnchor::MiddleLeft);
    manager->downloadButton = ui::MakeButton("ButtonDownload", popup->transform(), "Download", {0, 0}, {170, 70},
                                             {260, 90}, [] {});
    manager->popupPanel = popup;

    // The promotional-news switch: a box that shows its mark while on.
    auto* row = ui::MakeBox("PromoNotifications", home->transform(), {0, 1}, {200, -200}, {300, 80});
    auto* label = ui::MakeBox("Label", row->transform(), {1, 0.5f}, {-100, 0}, {200, 80});
    ui::AddText(label, "Promo news", 28, ui::palette::text, TextAnchor::MiddleLeft);
    auto* box = ui::MakeBox("Toggle", row->transform(), {0, 0.5f}, {40, 0}, {70, 70});
    ui::AddImage(box, {0.92f, 0.92f, 0.92f, 1});
    auto* toggle = box->AddComponent<Toggle>();
    toggle->SetGraphic(ui::AddImage(ui::MakeStretch("Checkmark", box->transform(), 14.0f), ui::palette::ring, false));
    // The switch is set on before the listener is attached and without a notification, so building
    // the menu does not report a change; OnToggleChanged runs only for later ones.
    toggle->SetIsOnWithoutNotify(true);
    toggle->onValueChanged.AddListener([](bool on) {
        if (FirebaseManager::Instance) FirebaseManager::Instance->OnToggleChanged(on);
    });
    manager->promoToggle = toggle;
}

void BuildLinks(GameObject* home) {
    auto* panel = ui::MakeBox("LinkPanel", home->transform(), {0.5f, 0}, {0, 40}, {1040, 60});
    auto* link = panel->AddComponent<Link>();
    // Each entry pairs an object name with the Link method its button calls. The labels below
    // match by index and the loop counts to 7, so a new link needs an entry in both arrays, a
    // higher count and a wider panel: centres run from 70 to 970 in steps of 150, within a width
    // of 1040.
    const std::pair<const char*, void (Link::*)()> buttons[] = {
        {"Instagram", &Link::Instagram}, {"Tiktok", &Link::Tiktok}, {"Youtube", &Link::Youtube}, {"Web", &Link::Web},
        {"More", &Link::More},           {"MoreInternational", &Link::MoreInternational}, {"Rate", &Link::Rate},
    };
    const char* labels[] = {"Insta", "TikTok", "YouTube", "Web", "More", "More+", "Rate"};
    for (int i = 0; i < 7; ++i) {
        auto [name, op] = buttons[i];
        auto* b = ui::MakeButton(std::string("Button") + name, panel->transform(), labels[i], {0, 0.5f},
                                 {70.0f + 150.0f * static_cast<float>(i), 0}, {140, 56}, [link, op] { (link->*op)(); });
        b->transform()->Find("Text")->gameObject()->GetComponent<Text>()->SetFontSize(26);
    }
}

}  // namespace

void BuildMenuRemoteContent() {
    GameObject* canvas = GameObject::Find("CanvasMenu", true);
    GameObject* home = canvas ? canvas->transform()->Find("HomePanel")->gameObject() : nullptr;
    // Checked before anything is created, so a missing canvas leaves one error in the log and no
    // half-wired managers.
    if (!home) {
        Log::Error("[Menu] No CanvasMenu/HomePanel: the remote content has no place");
        return;
    }
    BuildFirebaseManager(canvas->transform(), home);
    GameObject::Create("BannerDownloader")->AddComponent<BannerDownloader>();
    GameObject::Create("TeloletDownloader")->AddComponent<TeloletDownloader>();
    BuildLinks(home);
}

void BuildPlayRemoteContent() {
    // A scene without "Billboards" is accepted and only skips this part. A billboard with no
    // "Board" child still gets its manager, with the renderer left unset.
    if (GameObject* boards = GameObject::Find("Billboards", true)) {
        for (Transform* billboard : boards->transform()->children()) {
            auto* manager = billboard->gameObject()->AddComponent<BillboardManager>();
            if (Transform* board = billboard->Find("Board")) manager->billboardRenderer = board->gameObject()->GetComponent<MeshRenderer>();
        }
    }
    // The interface billboard: a small banner below the minimap that opens the banner's link.
    auto* canvas = ui::MakeCanvas("CanvasBillboard", 1);
    auto* board = ui::MakeBox("Billboard", canvas->transform(), {1, 1}, {-170, -625}, {260, 130});
    auto* manager = board->AddComponent<BillboardManager>();
    // Alpha 0 keeps the banner invisible at first, so no blank white box shows below the minimap.
    manager->billboardImage = ui::AddImage(board, {1, 1, 1, 0.0f});
    manager->billboardButton = board->AddComponent<Button>();

    GameObject::Create("AdsManager")->AddComponent<AdsManager>();
}

}  // namespace kv
