/*
 * Adds the player account to a menu canvas that already stands: dialogs and notices on the canvas,
 * a name plate and a delete button on the home panel. Most widgets are stored in fields of one
 * PlayFabManager, and the buttons call back into it. The menu's panels must be built first,
 * because the canvas, the home panel and the two multiplayer buttons are looked up by name. The
 * dialogs and notices start hidden.
 */
#include "content/scenes/MenuAccount.h"

#include "content/ui/UiFactory.h"
#include "game/online/PlayFabManager.h"
#include "game/online/TextInput.h"

namespace kv {

namespace {

const Color kDialog{0.10f, 0.12f, 0.16f, 0.97f};
const Color kBad{0.95f, 0.42f, 0.36f, 1.0f};
const Color kGood{0.45f, 0.86f, 0.48f, 1.0f};

// The heading keeps 40 free on either side, so a 900 wide dialog gets an 820 wide title. The panel
// is returned already hidden; callers go on adding children to it.
GameObject* Dialog(const char* name, Transform* canvas, const char* heading, Vector2 size) {
    auto* panel = ui::MakeBox(name, canvas, {0.5f, 0.5f}, {0, 0}, size);
    ui::AddImage(panel, kDialog);
    ui::AddText(ui::MakeBox("Title", panel->transform(), {0.5f, 1}, {0, -60}, {size.x - 80, 80}), heading, 46,
                ui::palette::ring);
    panel->SetActive(false);
    return panel;
}

// The name dialog puts its three notices at the same height, so two shown together would overlap.
GameObject* Notice(const char* name, Transform* parent, float y, const char* text, Color color) {
    auto* notice = ui::MakeBox(name, parent, {0.5f, 0.5f}, {0, y}, {760, 60});
    ui::AddText(notice, text, 30, color);
    notice->SetActive(false);
    return notice;
}

// Closing only hides the panel. The object lives on, so pointers to it held elsewhere stay usable
// and it can be shown again.
void CloseButton(Transform* panel, const char* name, const char* label, Vector2 position) {
    GameObject* go = panel->gameObject();
    ui::MakeButton(name, panel, label, {1, 0}, position, {240, 90}, [go] { go->SetActive(false); });
}

void BuildNameDialog(PlayFabManager* account, Transform* canvas) {
    auto* login = Dialog("LoginPanel", canvas, "Your driver name", {900, 560});
    auto* field = ui::MakeBox("NameInputField", login->transform(), {0.5f, 0.5f}, {0, 90}, {700, 90});
    ui::AddImage(field, {0.2f, 0.22f, 0.26f, 1});
    ui::AddText(ui::MakeStretch("Text", field->transform(), 12), "", 38, ui::palette::text, TextAnchor::MiddleLeft);
    auto* input = field->AddComponent<TextInput>();
    input->placeholder = "5 to 25 letters";
    // Agrees with the upper bound in the placeholder above; the lower bound of 5 is only told in
    // the texts here, so change the numbers together.
    input->characterLimit = 25;
    account->NameInputField = input;
    account->ToShort = Notice("ToShort", login->transform(), 10, "The name needs at least 5 letters.", kBad);
    account->Warning = Notice("Warning", login->transform(), 10, "That name cannot be used. Try another.", kBad);
    account->Sukses = Notice("Sukses", login->transform(), 10, "Saved! Other drivers see you by this name.", kGood);
    ui::MakeButton("ButtonRegister", login->transform(), "Save", {0, 0}, {170, 80}, {260, 90},
                   [account] { account->RegisterDisplayName(); });
    auto* cancel = ui::MakeButton("buttonCancel", login->transform(), "Close", {1, 0}, {-170, 80}, {260, 90},
                                  [login] { login->SetActive(false); });
    account->buttonCancel = cancel->gameObject();
    account->LoginPanel = login;
}

void BuildNotices(PlayFabManager* account, Transform* canvas) {
    auto* loading = ui::MakeBox("LoadingPanel", canvas, {0.5f, 1}, {0, -320}, {560, 90});
    // The backing image takes no hits, unlike the dialogs' images, which keep the default.
    ui::AddImage(loading, kDialog, false);
    ui::AddText(loading, "Signing in...", 36, ui::palette::text);
    loading->SetActive(false);
    account->LoadingPanel = loading;

    auto* offline = Dialog("NoInternetPannel", canvas, "No connection", {900, 420});
    ui::AddText(ui::MakeBox("Text", offline->transform(), {0.5f, 0.5f}, {0, 20}, {800, 120}),
                "Online play needs a connection to the game's server. Check the network and try again.", 32);
    CloseButton(offline->transform(), "ButtonClose", "OK", {-150, 70});
    account->NoInternetPannel = offline;

    // This panel is not stored in the account: the delete button reaches it by its name, so a
    // rename must be made in BuildMenuAccount too.
    auto* confirm = Dialog("DeletePanel", canvas, "Delete your account?", {900, 460});
    ui::AddText(ui::MakeBox("Text", confirm->transform(), {0.5f, 0.5f}, {0, 30}, {800, 140}),
                "Your driver name is given up, everything the game kept is wiped, and the game closes.", 32);
    ui::MakeButton("ButtonConfirmDelete", confirm->transform(), "Delete", {0, 0}, {170, 70}, {260, 90},
                   [account] { account->DeleteAccount(); });
    CloseButton(confirm->transform(), "ButtonKeep", "Keep it", {-170, 70});
}

void BuildAccountInfo(PlayFabManager* account, Transform* home, GameObject* confirm) {
    auto* info = ui::MakeBox("AccountInfo", home, {0, 1}, {230, -320}, {400, 120});
    ui::AddImage(info, ui::palette::panel);
    // The button sits on the plate itself, which makes the whole 400 by 120 area respond.
    info->AddComponent<Button>()->onClick.AddListener([account] { account->TombolUsername(); });
    account->PemainName = ui::AddText(ui::MakeBox("PemainName", info->transform(), {0.5f, 1}, {0, -38}, {380, 56}),
                                      PlayFabManager::kNoNameText, 34, ui::palette::text);
    account->PemainID = ui::AddText(ui::MakeBox("PemainID", info->transform(), {0.5f, 0}, {0, 30}, {380, 40}), "", 24,
                                    {0.7f, 0.74f, 0.8f, 1});
    // Opens the question only; DeleteAccount is called from the confirmation's own button.
    auto* remove = ui::MakeButton("buttonDelete", home, "Delete account", {0, 1}, {230, -425}, {400, 70},
                                  [confirm] { confirm->SetActive(true); });
    account->buttonDelete = remove->gameObject();
}

// Both multiplayer buttons sign the player in and name the account before the online game.
void RouteMultiplayer(PlayFabManager* account, Transform* canvas) {
    for (const char* path : {"HomePanel/ButtonMultiplayer", "ScenePanel/ButtonPlayOnline"}) {
        Transform* t = canvas->Find(path);
        Button* button = t ? t->gameObject()->GetComponent<Button>() : nullptr;
        if (!button) {
            Log::Error("[Menu] No {} for the account to take over", path);
            continue;
        }
        // The menu gave these buttons a handler when it built them. Left in place, it would run on
        // the same tap as the account's.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([account] { account->TombolMultiplayer(); });
    }
}

}  // namespace

void BuildMenuAccount() {
    GameObject* canvas = GameObject::Find("CanvasMenu", true);
    Transform* home = canvas ? canvas->transform()->Find("HomePanel") : nullptr;
    // Checked before anything is created, so on failure no half-built account remains and the
    // multiplayer buttons keep the menu's handlers.
    if (!home) {
        Log::Error("[Menu] No CanvasMenu/HomePanel: the account has no place");
        return;
    }
    auto* account = GameObject::Create("PlayFabManager")->AddComponent<PlayFabManager>();
    BuildNotices(account, canvas->transform());
    BuildNameDialog(account, canvas->transform());
    // BuildNotices has put DeletePanel on the canvas by now. The result is used without a null
    // check, so that call must stay ahead of this one.
    BuildAccountInfo(account, home, canvas->transform()->Find("DeletePanel")->gameObject());
    RouteMultiplayer(account, canvas->transform());
}

}  // namespace kv
