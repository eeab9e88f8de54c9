/*
 * Takes the player from an unconnected scene to a driving truck in a shared room. Start joins the
 * lobby, or connects first and lets OnConnectedToMaster join it; from there the network callbacks
 * lead on. Joining a room runs SpawnPlayer, which hands the new truck to the camera, map and
 * dashboard components, then starts the screen fade and asks the master for the sky time.
 * fadeSpeed_ links OnJoinedRoom to Update, and rejoinLobby_ links ButtonRefresh to OnLeftLobby.
 */
#include "game/online/OnlineManager.h"

#include "game/cameras/CameraController.h"
#include "game/common/PrefKeys.h"
#include "game/flow/SceneLoading.h"
#include "game/navigation/CameraMinimap.h"
#include "game/navigation/GPSManager.h"
#include "game/navigation/MinimapManager.h"
#include "game/navigation/TeleportManager.h"
#include "game/online/Censor.h"
#include "game/vehicle/ButtonManager.h"
#include "game/vehicle/SpeedoMeter.h"
#include "platform/prefs.h"
#include "platform/sky.h"
#include "platform/vehicle_physics.h"

namespace kv {

namespace {
// Counts UTF-8 characters, not bytes, by skipping continuation bytes, whose top two bits are 10.
// For "é", stored as C3 A9, only C3 counts, so the result is 1 where size() gives 2.
int Characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void OnlineManager::Awake() {
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    censor = GetComponent<Censor>();
    if (!networkView) networkView = GetComponent<NetworkView>();
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(false);
    // SpawnPlayer instantiates by template name, so the trucks are made known to the network
    // before a room can be joined.
    for (auto& t : Vehicle) Network::AddTemplate(t);
    // Both strings must equal those passed to networkView->RPC further down, or the calls find no
    // handler.
    rpcs.Register("RPC_RequestEnviroTime", &OnlineManager::RPC_RequestEnviroTime);
    rpcs.Register("RPC_SetEnviroTime", &OnlineManager::RPC_SetEnviroTime);
}

void OnlineManager::Start() {
    if (!enviroSky) enviroSky = Sky::instance();
    // The connection may already be up, since the menu's StartOnline connects too; then only the
    // lobby is left to join.
    if (Network::IsConnected()) {
        Show(lobbyPanel, true);
        Network::JoinLobby();
    } else {
        Show(lobbyPanel, false);
        Network::SetNickName(Prefs().GetString(PrefKeys::Username));
        Network::ConnectUsingSettings();
        Show(LoadingPanel, true);
    }
}

void OnlineManager::Update() {
    if (fadeSpeed_ <= 0.0f || !screenFade) return;
    Color c = screenFade->color();
    c.a -= Time::deltaTime() * fadeSpeed_;
    // The last step can overshoot below 0, so alpha is clamped; zeroing the speed makes later
    // Updates return at once.
    if (c.a <= 0.0f) {
        c.a = 0.0f;
        fadeSpeed_ = 0.0f;
    }
    screenFade->SetColor(c);
}

void OnlineManager::OnConnectedToMaster() {
    Show(LoadingPanel, false);
    Show(lobbyPanel, true);
    Network::JoinLobby();
}

void OnlineManager::OnJoinedLobby() { Show(LoadingPanel, false); }

void OnlineManager::OnLeftLobby() {
    // Leaving for another reason, as a room row does before it joins its room, must not bring the
    // player back into the lobby.
    if (!rejoinLobby_) return;
    rejoinLobby_ = false;
    Network::JoinLobby();
}

void OnlineManager::ButtonCreateRoom() {
    std::string name = RoomNameInput ? RoomNameInput->text() : std::string();
    // Censoring comes before the length check, so the 6 characters are counted in the name the
    // room will carry.
    if (censor) name = censor->CensorText(name);
    if (Characters(name) < 6) {
        Show(RoomNameWarning, true);
        return;
    }
    RoomOptions options;
    // OnPlayerEnteredRoom, OnPlayerLeftRoom and RoomListEntry::Initialize rely on the same 16,
    // each with its own literal; change them together.
    options.maxPlayers = 16;
    std::string password = PasswordInput ? PasswordInput->text() : std::string();
    int length = Characters(password);
    if (length == 6) {
        // The server keeps the password and checks every join; the lobby learns only that the
        // room is protected.
        options.password = password;
    } else if (length >= 1 && length <= 5) {
        Show(PasswordWarning, true);
        return;
    }
    Network::CreateRoom(name, options);
    Show(CreateRoomPanel, false);
}

void OnlineManager::OnJoinedRoom() {
    SpawnPlayer();
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(true);
    if (screenFade) {
        Color c = screenFade->color();
        c.a = 1.0f;
        screenFade->SetColor(c);
        // At 0.5 per second Update takes alpha from 1 to 0 in 2 seconds; a frame of 0.02 s lowers
        // it by 0.01.
        fadeSpeed_ = 0.5f;
    }
    if (!Network::IsMasterClient() && networkView) networkView->RPC("RPC_RequestEnviroTime", RpcTarget::MasterClient);
}

void OnlineManager::OnLeftRoom() {
    // However the room was left (the Leave button, a kick, the server closing it), the lobby comes
    // back without the driving controls under it.
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(false);
}

void OnlineManager::SpawnPlayer() {
    // The stored choice is read afresh at each spawn, then checked, because a saved index may lie
    // past the list or name an empty slot.
    VehicleID = Prefs().GetInt(PrefKeys::VehicleID);
    if (VehicleID < 0 || VehicleID >= static_cast<int>(Vehicle.size()) || !Vehicle[static_cast<std::size_t>(VehicleID)]) {
        Log::Error("[OnlineManager] No truck template {} of {}: nothing to spawn", VehicleID, Vehicle.size());
        return;
    }
    if (spawn.size() < 10) {
        Log::Error("[OnlineManager] {} spawn points; at least 10 are needed", spawn.size());
        return;
    }
    int n = Network::LocalPlayer().actorNumber;
    // Spreads players over the first 10 points: actor 3 gets index 3, actor 10 index 0, actor 13
    // index 3 again. The size check above keeps the index in range.
    Transform* point = spawn[static_cast<std::size_t>(n % 10)];
    if (!point) return;
    const TemplatePtr& t = Vehicle[static_cast<std::size_t>(VehicleID)];
    GameObject* truck = Network::Instantiate(t->name, point->position(), point->rotation(), 0);
    if (!truck) return;
    Player = truck;
    if (cameraController) cameraController->Player = truck->transform();
    if (buttonManager) {
        buttonManager->Player = truck;
        // Getting out and in swaps this room's driving controls, not the offline ones.
        if (PanelKontrol) buttonManager->VehicleController = PanelKontrol->gameObject();
    }
    if (teleportManager) teleportManager->Player = truck;
    if (gpsManager) gpsManager->Player = truck;
    if (cameraMinimap) cameraMinimap->Player = truck;
    if (MinimapManager* radar = MinimapManager::Instance()) radar->Player = truck;
    if (speedoMeter) {
        speedoMeter->player = truck;
        speedoMeter->vehicleController = truck->GetComponent<VehicleController>();
    }
    vehicleAudio = truck->GetComponent<VehicleAudio>();
}

void OnlineManager::OnPlayerEnteredRoom(const kv::Player&) {
    Network::SetLocalPlayerProperties({{"VehicleID", VehicleID}});
    Room* room = Network::CurrentRoom();
    if (!room) return;
    playerCounter = room->playerCount();
    // The 16th player hides and closes the room; OnPlayerLeftRoom opens it again once the count is
    // 15 or lower.
    if (playerCounter > 15) {
        room->SetIsVisible(false);
        room->SetIsOpen(false);
    }
}

void OnlineManager::OnPlayerLeftRoom(const kv::Player&) {
    Room* room = Network::CurrentRoom();
    if (!room) return;
    playerCounter = room->playerCount();
    if (playerCounter < 16) {
        room->SetIsVisible(true);
        room->SetIsOpen(true);
    }
}

void OnlineManager::OnDisconnected(DisconnectCause) {
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(false);
}

void OnlineManager::RPC_RequestEnviroTime(const MessageInfo& info) {
    // Only the master answers, and only the one who asked; without a sky nothing is exchanged.
    if (!Network::IsMasterClient() || !enviroSky || !networkView) return;
    SkyTime t = enviroSky->GetTime();
    // The five numbers must stay in the order of RPC_SetEnviroTime's parameters.
    networkView->RPC("RPC_SetEnviroTime", info.sender, t.year, t.day, t.hour, t.minute, t.second);
}

void OnlineManager::RPC_SetEnviroTime(int year, int day, int hour, int minute, int second) {
    // The sky refuses values outside its ranges: the time comes from another player.
    if (enviroSky) enviroSky->SetTime(year, day, hour, minute, second);
}

void OnlineManager::ButtonLeaveRoom() {
    if (PanelKontrol) PanelKontrol->gameObject()->SetActive(false);
    Network::LeaveRoom(true);
}

void OnlineManager::ButtonRefresh() {
    if (Network::InLobby()) {
        // Set before LeaveLobby, so OnLeftLobby finds it however soon it is called.
        rejoinLobby_ = true;
        Network::LeaveLobby();
    } else {
        Network::JoinLobby();
    }
}

void OnlineManager::TombolMenu() {
    if (Network::InRoom()) ButtonLeaveRoom();
    SceneLoading::LoadMenu();
}

void OnlineManager::ButtonHideControl() {
    bool wasHidden = isKontrol;
    isKontrol = !isKontrol;
    // Alpha is shifted by 1, not set: starting from 1, the first press gives 0 and the second
    // gives 1 again. The panels themselves stay active.
    float delta = wasHidden ? 1.0f : -1.0f;
    if (PanelKontrol) PanelKontrol->SetAlpha(PanelKontrol->alpha() + delta);
    if (RoomPanel) RoomPanel->SetAlpha(RoomPanel->alpha() + delta);
}

void OnlineManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("clientState", ClientStateName(Network::NetworkClientState()));
    inspector.Field("serverAddress", Network::ServerAddress());
    inspector.Field("inRoom", Network::InRoom());
    inspector.Field("isMasterClient", Network::IsMasterClient());
    inspector.Bind("ButtonCreateRoom", this, &OnlineManager::ButtonCreateRoom);
    inspector.Bind("ButtonLeaveRoom", this, &OnlineManager::ButtonLeaveRoom);
    inspector.Bind("ButtonRefresh", this, &OnlineManager::ButtonRefresh);
    inspector.Bind("TombolMenu", this, &OnlineManager::TombolMenu);
    inspector.Bind("ButtonHideControl", this, &OnlineManager::ButtonHideControl);
}

}  // namespace kv
