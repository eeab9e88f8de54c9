/*
 * Assembles the online screen: a lobby with its dialogs, the driving controls, and a room panel
 * with chat and player list. BuildOnlineHalf makes the OnlineManager first, because the later
 * builders store their widgets in it, borrow its censor or call it from buttons. The lobby, kick,
 * chat and room managers live on objects outside the panels they show, and so stay active while
 * those panels are hidden. Most panels are built visible, filled, and then switched off; the
 * managers bring them back. RoomPanelFold alone decides whether the room's body is open.
 */
#include "content/scenes/PlayOnline.h"

#include "content/scenes/PlayHud.h"
#include "content/trucks/Trucks.h"
#include "content/ui/UiFactory.h"
#include "game/cameras/CameraController.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/TeleportManager.h"
#include "game/vehicle/ButtonManager.h"
#include "game/online/ChatManager.h"
#include "game/online/Censor.h"
#include "game/online/ChatHistory.h"
#include "game/online/ConnectionStatus.h"
#include "game/online/KickNotice.h"
#include "game/online/ListLayout.h"
#include "game/online/LobbyManager.h"
#include "game/online/NumberPlayerOnline.h"
#include "game/online/OnlineManager.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RoomListEntry.h"
#include "game/online/RoomManager.h"
#include "game/online/RoomNumber.h"
#include "game/online/TextInput.h"
#include "game/vehicle/SpeedoMeter.h"
#include "platform/input.h"
#include "platform/multiplayer.h"

namespace kv {

namespace assets {
extern const std::string_view kBadWords;  // assets/words/badword.txt
}

namespace {

// Scene views of the online half: fixed ids below the players' ranges.
constexpr int kOnlineManagerView = 1;
constexpr int kChatView = 2;

Text* Label(std::string name, Transform* parent, std::string text, Vector2 anchor, Vector2 pos, Vector2 size,
            int fontSize = 40) {
    return ui::AddText(ui::MakeBox(std::move(name), parent, anchor, pos, size), std::move(text), fontSize);
}

// The visible text starts empty and the hint is kept in the input component. The limit caps the
// number of characters only; rules such as a minimum length are not applied here.
TextInput* MakeInput(std::string name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size, std::string hint,
                     int limit) {
    auto* go = ui::MakeBox(std::move(name), parent, anchor, pos, size);
    ui::AddImage(go, {0.2f, 0.22f, 0.26f, 1});
    ui::AddText(ui::MakeStretch("Text", go->transform(), 10), "", 36, ui::palette::text, TextAnchor::MiddleLeft);
    auto* input = go->AddComponent<TextInput>();
    input->placeholder = std::move(hint);
    input->characterLimit = limit;
    return input;
}

// The panel comes back centred and active, so a caller that wants it closed at the start has to
// hide it after filling it. Its image takes hits, which keeps presses on it from reaching what
// lies behind.
GameObject* MakePanel(std::string name, Transform* parent, Vector2 size) {
    auto* go = ui::MakeBox(std::move(name), parent, {0.5f, 0.5f}, {0, 0}, size);
    ui::AddImage(go, ui::palette::panel);
    return go;
}

// The room panel folds into its tab, so that the road and the truck ahead stay in sight: folded
// whenever a room is joined, unfolded by a tap on the tab and folded again by the next.
class RoomPanelFold final : public Component {
public:
    // Holds both the chat and the player tab. The tab button lies outside it and so stays usable
    // while this is inactive.
    Ref<GameObject> body;
    Ref<Text> label;
    // Mirrors whether the body is active. Change it through Show, which keeps the flag, the body
    // and the tab's caption in step.
    bool open = false;

    Ref<ChatManager> chat;  ///< a chat line being typed (Return) unfolds the panel

    // Runs each time the room object is switched on, so a room left with the panel open is folded
    // again at the next join.
    void OnEnable() override { Show(false); }
    void LateUpdate() override {
        // An open panel needs nothing here, since the chat then reads Return itself.
        if (open || !chat) return;
        // Return begins a chat line, as it does with the panel open: unfold it and give the line
        // the focus. After every Update, so that the chat does not read the same press again.
        const bool shown = CanvasGroup::EffectiveAlpha(gameObject()) > 0.0f;
        // While the hide button has faded the controls, the effective alpha is 0 and Return is
        // ignored here. A line that the chat has already selected unfolds the panel at any alpha.
        if (chat->isSelect || (shown && Input::GetKeyDown(KeyCode::Return))) {
            // The input field lies inside the body, so the body has to be active before the field
            // is given the focus.
            Show(true);
            chat->SelectInputByClick();
        }
    }
    void Toggle() { Show(!open); }
    // Body and label are assigned after the component has been added, so both are tested; a call
    // before that just records the state.
    void Show(bool unfolded) {
        open = unfolded;
        if (body) body->SetActive(open);
        if (label) label->SetText(open ? "Room \u00D7" : "Room +");
    }
    void Inspect(Inspector& inspector) override {
        inspector.Field("open", open);
        inspector.Bind("Toggle", this, &RoomPanelFold::Toggle);
    }
};

// The two join buttons share one spot and start inactive, as does the lock mark, so a fresh row
// offers no way in until one of the buttons is switched on. Showing both would stack them.
TemplatePtr RoomRowTemplate() {
    return MakeTemplate("RoomListEntry", [] {
        auto* row = ui::MakeBox("RoomListEntry", nullptr, {0.5f, 1}, {0, 0}, {1100, 80});
        ui::AddImage(row, {0.14f, 0.17f, 0.21f, 1});
        auto* entry = row->AddComponent<RoomListEntry>();
        entry->RoomNameText = Label("RoomNameText", row->transform(), "", {0, 0.5f}, {260, 0}, {480, 70}, 36);
        entry->RoomPlayersText = Label("RoomPlayersText", row->transform(), "", {0.5f, 0.5f}, {120, 0}, {200, 70}, 36);
        entry->LockIcon = Label("LockIcon", row->transform(), "locked", {1, 0.5f}, {-330, 0}, {140, 70}, 30)->gameObject();
        entry->LockIcon->SetActive(false);
        // Both handlers hold the entry of the row built by this call, so a press acts on that
        // row's room and does nothing once the entry is gone.
        Ref<RoomListEntry> self = entry;
        entry->JoinRoomButton = ui::MakeButton("JoinRoomButton", row->transform(), "Join", {1, 0.5f}, {-130, 0},
                                               {220, 70}, [self] { if (self) self->TombolJointRoom(); })->gameObject();
        entry->JoinRoomPasswordButton =
            ui::MakeButton("JoinRoomPasswordButton", row->transform(), "Join", {1, 0.5f}, {-130, 0}, {220, 70},
                           [self] { if (self) self->TombolJointRoomPassword(); })->gameObject();
        entry->JoinRoomButton->SetActive(false);
        entry->JoinRoomPasswordButton->SetActive(false);
        return row;
    });
}

TemplatePtr PlayerRowTemplate() {
    return MakeTemplate("PlayerListEntry", [] {
        // Two to a line, so that a full room of 16 fits the tab.
        auto* row = ui::MakeBox("PlayerListEntry", nullptr, {0.5f, 1}, {0, 0}, {380, 44});
        ui::AddImage(row, {0.14f, 0.17f, 0.21f, 1});
        auto* entry = row->AddComponent<PlayerListEntry>();
        entry->playerNameText = Label("playerNameText", row->transform(), "", {0, 0.5f}, {135, 0}, {250, 44}, 28);
        entry->playerNameText->SetAlignment(TextAnchor::MiddleLeft);
        // Made with an empty action: a press kicks nobody until a listener is added for the player
        // shown. The name ends at 260 and the button begins at 268, so the two do not overlap.
        entry->KickButton = ui::MakeButton("KickButton", row->transform(), "Kick", {1, 0.5f}, {-58, 0}, {108, 40}, [] {});
        entry->KickButton->GetComponentInChildren<Text>()->SetFontSize(26);
        return row;
    });
}

// Plain pointers to objects that the scene owns, used to pass the lobby on to the later builders.
struct Lobby {
    GameObject* panel;
    LobbyManager* lobby;
};

// The create dialog must exist already, because the button that opens it captures it here. The
// returned panel is left active, unlike the dialogs, which hide themselves at the end of their
// builders.
Lobby BuildLobby(Transform* canvas, OnlineManager* manager, GameObject* createPanel) {
    auto* panel = ui::MakeStretch("PanelLobby", canvas);
    ui::AddImage(panel, ui::palette::panel);
    // Everything hangs from the left below the top row's Settings and Sound, and stays left of the
    // radar and the billboard down the right, down to a 4:3 screen.
    Label("Title", panel->transform(), "Online rooms", {0, 1}, {640, -180}, {1100, 100}, 72);
    auto* status = panel->AddComponent<ConnectionStatus>();
    status->ConnectionStatusText = Label("ConnectionStatus", panel->transform(), "", {0, 1}, {360, -270}, {600, 56}, 32);
    status->ConnectionStatusText->SetAlignment(TextAnchor::MiddleLeft);
    auto* address = Label("ServerAddress", panel->transform(), "", {0, 1}, {960, -270}, {520, 56}, 30);
    address->SetAlignment(TextAnchor::MiddleRight);
    Label("PlayersOnlineLabel", panel->transform(), "Players online", {0, 1}, {190, -330}, {260, 56}, 30)
        ->SetAlignment(TextAnchor::MiddleLeft);
    auto* online = panel->AddComponent<NumberPlayerOnline>();
    online->numberPlayer = Label("NumberPlayerOnline", panel->transform(), "00", {0, 1}, {380, -330}, {100, 56}, 32);
    Label("RoomsLabel", panel->transform(), "Rooms", {0, 1}, {560, -330}, {140, 56}, 30)->SetAlignment(TextAnchor::MiddleLeft);

    // The centre is the top edge at 380 plus half the height of 560. The width equals that of a
    // room row, 1100, so rows fill the list from side to side.
    auto* list = ui::MakeBox("RoomList", panel->transform(), {0, 1}, {640, -380 - 280}, {1100, 560});
    list->AddComponent<ListLayout>();
    auto* count = list->AddComponent<RoomNumber>();
    count->JumlahRoom = Label("JumlahRoom", panel->transform(), "0", {0, 1}, {680, -330}, {100, 56}, 32);

    Ref<OnlineManager> om = manager;
    ui::MakeButton("ButtonCreateRoom", panel->transform(), "Create room", {0, 0}, {260, 90}, {400, 110}, [createPanel, om] {
        // A fresh dialog each time: last room's name and password do not linger.
        if (om && om->RoomNameInput) om->RoomNameInput->SetText("");
        // The input fields outlive the dialog's closing, which merely hides it, so clearing has to
        // happen on opening. The warnings are switched off for the same reason.
        if (om && om->PasswordInput) om->PasswordInput->SetText("");
        if (om && om->RoomNameWarning) om->RoomNameWarning->SetActive(false);
        if (om && om->PasswordWarning) om->PasswordWarning->SetActive(false);
        // Captured as a plain pointer, so the dialog has to live as long as this button; both hang
        // from the same canvas.
        createPanel->SetActive(true);
    });
    ui::MakeButton("ButtonRefresh", panel->transform(), "Refresh", {0, 0}, {700, 90}, {320, 110}, [om] {
        if (om) om->ButtonRefresh();
    });
    ui::MakeButton("ButtonMenu", panel->transform(), "Menu", {0, 0}, {1070, 90}, {300, 110}, [om] {
        if (om) om->TombolMenu();
    });

    // On an object of its own, so that it hears the service while its panel is hidden.
    auto* lobby = GameObject::Create("LobbyManager", manager->gameObject()->transform()->parent())->AddComponent<LobbyManager>();
    lobby->RoomList = list;
    lobby->RoomListPrefab = RoomRowTemplate();
    // The address friends join by, once the connection says where it is.
    struct AddressShow : Component {
        Ref<Text> text;
        // Polled rather than driven by an event, so the address appears on connecting and is
        // blanked again when the connection drops.
        void Update() override {
            if (text) text->SetText(Network::IsConnected() ? "Server " + Network::ServerAddress() : "");
        }
    };
    panel->AddComponent<AddressShow>()->text = address;
    return {panel, lobby};
}

// Fills in the manager's input and warning fields, which the lobby's "Create room" button later
// clears. It therefore has to run before that button can be pressed.
GameObject* BuildCreateRoom(Transform* canvas, OnlineManager* manager) {
    auto* panel = MakePanel("CreateRoomPanel", canvas, {1000, 700});
    Label("Title", panel->transform(), "Create a room", {0.5f, 1}, {0, -60}, {900, 80}, 56);
    manager->RoomNameInput = MakeInput("RoomNameInput", panel->transform(), {0.5f, 1}, {0, -200}, {800, 90},
                                       "Room name (6 letters or more)", 20);
    manager->RoomNameWarning =
        Label("RoomNameWarning", panel->transform(), "The name needs 6 letters or more", {0.5f, 1}, {0, -270}, {800, 50}, 30)
            ->gameObject();
    // The cap of 12 is wider than the 6 letters asked for, so a password of the wrong length can
    // be typed; the field itself does not enforce the rule.
    manager->PasswordInput = MakeInput("PasswordInput", panel->transform(), {0.5f, 1}, {0, -380}, {800, 90},
                                       "Password: 6 letters, or empty", 12);
    manager->PasswordWarning =
        Label("PasswordWarning", panel->transform(), "A password has exactly 6 letters", {0.5f, 1}, {0, -450}, {800, 50}, 30)
            ->gameObject();
    manager->RoomNameWarning->SetActive(false);
    manager->PasswordWarning->SetActive(false);
    Ref<OnlineManager> om = manager;
    ui::MakeButton("ButtonCreate", panel->transform(), "Create", {0.5f, 0}, {-180, 90}, {300, 100}, [om] {
        if (om) om->ButtonCreateRoom();
    });
    ui::MakeButton("ButtonClose", panel->transform(), "Close", {0.5f, 0}, {180, 90}, {300, 100},
                   [panel] { panel->SetActive(false); });
    panel->SetActive(false);
    return panel;
}

void BuildPasswordDialog(Transform* canvas, LobbyManager* lobby) {
    auto* panel = MakePanel("PasswordPanel", canvas, {900, 520});
    Label("Title", panel->transform(), "Room password", {0.5f, 1}, {0, -60}, {800, 80}, 52);
    // Capped at 6, the exact length the create dialog's warning asks of a password.
    lobby->PasswordInput = MakeInput("PasswordInput", panel->transform(), {0.5f, 1}, {0, -190}, {700, 90}, "Password", 6);
    lobby->PasswordWrong =
        Label("PasswordWrong", panel->transform(), "Wrong password", {0.5f, 1}, {0, -270}, {700, 50}, 32)->gameObject();
    lobby->PasswordWrong->SetActive(false);
    // The button is created without an action and handed to the lobby manager; a listener has to
    // be added before a press can check a password.
    lobby->ButtonValidation =
        ui::MakeButton("ButtonValidation", panel->transform(), "Join", {0.5f, 0}, {-170, 80}, {280, 100}, [] {});
    ui::MakeButton("ButtonClose", panel->transform(), "Close", {0.5f, 0}, {170, 80}, {280, 100},
                   [panel] { panel->SetActive(false); });
    lobby->PasswordPanel = panel;
    panel->SetActive(false);
}

// Reconnecting goes through the lobby manager and leaving through the online manager, hence the
// two parameters. Neither handler hides the panel itself.
void BuildReconnect(Transform* canvas, LobbyManager* lobby, OnlineManager* manager) {
    auto* panel = MakePanel("ReconnectPanel", canvas, {900, 460});
    Label("Title", panel->transform(), "Connection lost", {0.5f, 1}, {0, -80}, {800, 80}, 52);
    Ref<LobbyManager> lm = lobby;
    Ref<OnlineManager> om = manager;
    ui::MakeButton("ButtonReconnect", panel->transform(), "Reconnect", {0.5f, 0}, {-180, 90}, {320, 100}, [lm] {
        if (lm) lm->TombolJoinLobby();
    });
    ui::MakeButton("ButtonMenu", panel->transform(), "Menu", {0.5f, 0}, {180, 90}, {320, 100}, [om] {
        if (om) om->TombolMenu();
    });
    lobby->ReconnectPanel = panel;
    panel->SetActive(false);
}

/// The notice a kicked player finds over the lobby.
void BuildKickNotice(Transform* canvas, OnlineManager* manager) {
    auto* panel = MakePanel("KickNoticePanel", canvas, {1100, 400});
    Label("Title", panel->transform(), "Removed from the room", {0.5f, 1}, {0, -70}, {1000, 80}, 52);
    // On an object of its own, so that it hears the kick while the lobby is hidden.
    auto* notice = GameObject::Create("KickNotice", manager->gameObject()->transform()->parent())->AddComponent<KickNotice>();
    notice->NoticePanel = panel;
    notice->NoticeText = Label("NoticeText", panel->transform(), "", {0.5f, 1}, {0, -175}, {1000, 70}, 34);
    // Shares the online manager's censor, which must therefore be set before this builder runs.
    notice->censor = manager->censor;
    Ref<KickNotice> self = notice;
    // The handler leaves closing the notice to TombolOk and does not touch the panel.
    ui::MakeButton("ButtonOk", panel->transform(), "OK", {0.5f, 0}, {0, 80}, {280, 100}, [self] {
        if (self) self->TombolOk();
    });
    panel->SetActive(false);
}

// Wires the room's three parts together: the fold, the chat and the room manager. The last two are
// created under halfRoot instead of the room object, so switching the room off does not switch
// them off. The manager's censor must already be set.
void BuildRoomPanel(Transform* canvas, OnlineManager* manager, GameObject* lobbyPanel, GameObject* halfRoot) {
    // What the room manager shows while in a room: the tab, and the panel the tab unfolds. It
    // fills the screen and draws nothing itself, so the hide button's fade takes both.
    auto* room = ui::MakeStretch("RoomPanel", canvas);
    // The fold sits on the same object as this group, so the alpha it checks before reacting to
    // Return includes this fade.
    manager->RoomPanel = room->AddComponent<CanvasGroup>();
    auto* fold = room->AddComponent<RoomPanelFold>();
    // In the top row's left corner, where the offline screen has its Menu button.
    auto* tab = ui::MakeButton("RoomPanelTab", room->transform(), "", {0, 1}, {150, -70}, {220, 90}, [] {});
    Ref<RoomPanelFold> foldRef = fold;
    // The tab is made with an empty action because the fold is reached through a Ref; the toggle
    // is added here and wrapped so that it clicks like other buttons.
    tab->onClick.AddListener(ui::WithClickSound([foldRef] {
        if (foldRef) foldRef->Toggle();
    }));
    // The caption was created empty; the text seen on the tab is the one Show writes.
    fold->label = tab->GetComponentInChildren<Text>(true);
    // Unfolded at three quarters, hung below the top row right of the middle: the lamp row and
    // the wheel keep the left, the pedals the bottom right.
    auto* panel = ui::MakeBox("Body", room->transform(), {0.5f, 1}, {120, -130 - 620 * 0.375f}, {800, 620});
    // Scaling works about the box's centre, so the offset above uses half of the scaled height:
    // 620 x 0.75 / 2 = 232.5. The centre lies 362.5 below the screen's top and the upper edge at
    // 130.
    panel->transform()->SetLocalScale({0.75f, 0.75f, 1});
    ui::AddImage(panel, ui::palette::panel);
    fold->body = panel;

    auto* chatObject = GameObject::Create("ChatManager", halfRoot->transform());
    auto* chatView = chatObject->AddComponent<NetworkView>();
    chatView->viewID = kChatView;
    chatView->ownerActorNumber = 0;
    // The chat gets a censor on its own object, while the room manager below shares the online
    // manager's.
    chatObject->AddComponent<Censor>();
    auto* chat = chatObject->AddComponent<ChatManager>();
    // Fill this before the smiley buttons are made: the loop further down creates one per entry
    // and passes its index to AddSmiley, so the order here is also the order on screen.
    chat->ShortcutSmileys = {":)", ":(", ":D", "<3", ";)"};

    auto* roomManager = GameObject::Create("RoomManager", halfRoot->transform())->AddComponent<RoomManager>();
    roomManager->censor = manager->censor;
    roomManager->RoomPanel = room;
    roomManager->LobbyPanel = lobbyPanel;
    roomManager->chatManager = chat;
    fold->chat = chat;
    roomManager->TitleRoom = Label("TitleRoom", panel->transform(), "", {0.5f, 1}, {0, -40}, {760, 60}, 40);
    roomManager->playerName = Label("playerName", panel->transform(), "", {0, 1}, {200, -100}, {380, 50}, 30);
    roomManager->playerNumber = Label("playerNumber", panel->transform(), "", {1, 1}, {-80, -100}, {120, 50}, 30);
    roomManager->PlayerListEntryPrefab = PlayerRowTemplate();
    Ref<RoomManager> rm = roomManager;
    ui::MakeButton("TombolChat", panel->transform(), "Chat", {0, 1}, {115, -160}, {190, 70}, [rm] {
        if (rm) rm->TombolChat();
    });
    ui::MakeButton("TombolListPlayer", panel->transform(), "Players", {0, 1}, {325, -160}, {190, 70}, [rm] {
        if (rm) rm->TombolListPlayer();
    });
    Ref<OnlineManager> om = manager;
    ui::MakeButton("ButtonLeaveRoom", panel->transform(), "Leave", {1, 1}, {-260, -160}, {170, 70}, [om] {
        if (om) om->ButtonLeaveRoom();
    });
    ui::MakeButton("ButtonMenu", panel->transform(), "Menu", {1, 1}, {-90, -160}, {150, 70}, [om] {
        if (om) om->TombolMenu();
    });

    // Occupies the same rectangle as listPlayerPanel below. Chat is the tab left active at the
    // start, so only one of the two may be shown at a time.
    auto* chatPanel = ui::MakeBox("chatPanel", panel->transform(), {0.5f, 0}, {0, 220}, {780, 400});
    // The history takes hits, so that the wheel and drags over it scroll it.
    auto* history = ui::MakeBox("ChatHistory", chatPanel->transform(), {0.5f, 1}, {0, -130}, {760, 250});
    ui::AddImage(history, {0, 0, 0, 0.25f});
    chat->TextChat = Label("TextChat", history->transform(), "", {0.5f, 0.5f}, {0, 0}, {740, 240}, 28);
    // Aligned to the foot of the box, so a short history sits just above the input field.
    chat->TextChat->SetAlignment(TextAnchor::LowerLeft);
    chat->myScrollRect = history->AddComponent<ChatHistory>();
    chat->myScrollRect->text = chat->TextChat;
    chat->myScrollRect->visibleLines = 7;
    // The cap comes from ChatManager's own constant, so the field and the manager cannot drift
    // apart. Along the 780 units the field ends at 530, Send covers 535 to 685 and the smiley
    // button 695 to 775.
    chat->TextSend = MakeInput("TextSend", chatPanel->transform(), {0, 0}, {270, 50}, {520, 80}, "Message",
                               ChatManager::kMaxMessageCharacters);
    Ref<ChatManager> cm = chat;
    ui::MakeButton("ButtonSend", chatPanel->transform(), "Send", {1, 0}, {-170, 50}, {150, 80}, [cm] {
        if (cm) cm->sendChatOfMasterViaBtn();
    });
    ui::MakeButton("ButtonSmiley", chatPanel->transform(), ":)", {1, 0}, {-45, 50}, {80, 80}, [cm] {
        if (cm) cm->ShowSmileys();
    });
    auto* frame = ui::MakeBox("FrameSmiley", chatPanel->transform(), {1, 0}, {-200, 160}, {420, 100});
    ui::AddImage(frame, ui::palette::panel);
    // Buttons are 80 apart from 50, so the fifth is centred at 370 and ends at 405 inside the
    // frame of 420. A sixth would be centred at 450, beyond the edge, so a longer list needs a
    // wider frame.
    for (int i = 0; i < static_cast<int>(chat->ShortcutSmileys.size()); ++i)
        ui::MakeButton("Smiley" + std::to_string(i), frame->transform(), chat->ShortcutSmileys[static_cast<std::size_t>(i)],
                       {0, 0.5f}, {50.0f + 80.0f * static_cast<float>(i), 0}, {70, 70}, [cm, i] {
                           if (cm) cm->AddSmiley(i);
                       });
    frame->SetActive(false);
    chat->FrameSmiley = frame;
    // In the top row, between the Sound button and the hide button; a part of the room's screen,
    // so that the lobby does not show the room's last line (the "Leave" written on leaving).
    chat->TextPlayer = Label("TextPlayer", room->transform(), "", {0, 1}, {1090, -70}, {560, 60}, 30);
    chat->TextPlayer->SetAlignment(TextAnchor::MiddleLeft);
    // The chat and the room manager hold the same label, so a line written by one replaces the
    // other's.
    roomManager->ChatText = chat->TextPlayer;
    roomManager->chatPanel = chatPanel;

    auto* players = ui::MakeBox("listPlayerPanel", panel->transform(), {0.5f, 0}, {0, 220}, {780, 400});
    // Under the tabs, not over them: the list fills its own tab.
    auto* inside = ui::MakeStretch("InsideRoomPanel", players->transform());
    // Two columns 390 apart leave 10 between rows 380 wide. Sixteen players make eight lines, with
    // centres from -26 down to -376; the last row ends at -398, just inside the panel's 400.
    auto* rows = inside->AddComponent<ListLayout>();
    rows->top = -26.0f;
    rows->spacing = 50.0f;
    rows->columns = 2;
    rows->columnSpacing = 390.0f;
    roomManager->InsideRoomPanel = inside;
    roomManager->listPlayerPanel = players;
    // The player tab, the folded body and the whole room are hidden separately, since each is
    // reopened by something different: the tab buttons, the fold and joining a room.
    players->SetActive(false);
    panel->SetActive(false);
    room->SetActive(false);
}

}  // namespace

// Copies the word list into a text asset under the name "badword". A lookup by that name can
// succeed only after this has run, so call it before anything that needs the list.
void RegisterOnlineAssets() {
    Resources::Add<TextAsset>("", "badword", std::make_shared<const TextAsset>(TextAsset{"badword", std::string(assets::kBadWords)}));
}

// The order matters throughout. The manager, its view and its censor come first, then the
// controls, then the lobby, whose panel and LobbyManager the dialogs and the room panel need. The
// screen fade comes last.
void BuildOnlineHalf(GameObject* online, GameObject* canvas, const OnlineConsumers& consumers,
                     const std::function<GameObject*(Transform* parent)>& buildControls) {
    auto* managerObject = GameObject::Create("OnlineManager", online->transform());
    auto* view = managerObject->AddComponent<NetworkView>();
    view->viewID = kOnlineManagerView;
    view->ownerActorNumber = 0;
    auto* censor = managerObject->AddComponent<Censor>();
    auto* manager = managerObject->AddComponent<OnlineManager>();
    // Set before any panel is built, because the kick notice and the room manager copy this
    // reference during their own construction.
    manager->censor = censor;
    manager->networkView = view;
    manager->Vehicle = TruckTemplates();
    // Takes direct children whose names begin with "SpawnPoint", in child order: "SpawnPoint3"
    // counts, "OldSpawnPoint" does not. With no match the spawn list stays empty.
    for (Transform* child : online->transform()->children())
        if (child->gameObject()->name().rfind("SpawnPoint", 0) == 0) manager->spawn.push_back(child);
    manager->buttonManager = consumers.buttons;
    manager->cameraController = consumers.cameraRig;
    manager->teleportManager = consumers.teleport;
    manager->gpsManager = consumers.gps;
    manager->cameraMinimap = consumers.minimap;

    // The callback must return a panel, since it is used at once without a test. A missing dial
    // housing is tolerated and leaves the speedometer unset.
    GameObject* controls = buildControls(canvas->transform());
    manager->PanelKontrol = controls->GetComponent<CanvasGroup>();
    // The manager hands its truck to the needles once the room made it.
    if (Transform* gauges = controls->transform()->Find("Speedometer"))
        manager->speedoMeter = gauges->gameObject()->GetComponent<SpeedoMeter>();
    Ref<OnlineManager> om = manager;
    auto* hide = ui::MakeButton("ButtonHideControl", controls->transform(), "Hide", {1, 1}, {-150, -70}, {220, 90}, [om] {
        if (om) om->ButtonHideControl();
    });
    // It fades with nothing: a hidden panel must leave the button that brings it back.
    hide->gameObject()->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    // Here isKontrol being true is read as "controls hidden", so the button then shows the shut
    // eye and "Show". Once the manager is gone it reads as not hidden.
    DressHideButton(hide->gameObject(), [om] { return om && om->isKontrol; });

    auto* loading = MakePanel("LoadingPanel", canvas->transform(), {800, 300});
    Label("Text", loading->transform(), "Connecting...", {0.5f, 0.5f}, {0, 0}, {700, 100}, 56);
    loading->SetActive(false);
    manager->LoadingPanel = loading;

    // Built ahead of the lobby because the lobby's button captures it.
    auto* createPanel = BuildCreateRoom(canvas->transform(), manager);
    manager->CreateRoomPanel = createPanel;
    Lobby lobby = BuildLobby(canvas->transform(), manager, createPanel);
    // Being older than the lobby, the dialog would be drawn beneath it; moving it to the end of
    // the siblings puts it in front. The dialogs built after this need no such step.
    createPanel->transform()->SetAsLastSibling();
    manager->lobbyPanel = lobby.panel;
    BuildPasswordDialog(canvas->transform(), lobby.lobby);
    BuildReconnect(canvas->transform(), lobby.lobby, manager);
    BuildKickNotice(canvas->transform(), manager);
    BuildRoomPanel(canvas->transform(), manager, lobby.panel, online);

    auto* fade = ui::MakeStretch("ScreenFade", canvas->transform());
    // The last child of the canvas, so it covers what was built before it. It starts fully
    // transparent and takes no hits, so the buttons underneath keep working.
    manager->screenFade = ui::AddImage(fade, {0, 0, 0, 0}, /*takesHits=*/false);
}

}  // namespace kv
