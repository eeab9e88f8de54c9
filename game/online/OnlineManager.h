#pragma once
// The online half's start: the connection under the player's name, room creation from the
// dialog, the spawn of the local truck once a room is joined, the room's capacity rule, the sky
// clock handed from the master to a joiner, and the leave, refresh, menu and hide buttons.
#include "game/online/TextInput.h"
#include "platform/engine.h"
#include "platform/multiplayer.h"
#include "platform/ui.h"

#include <vector>

namespace kv {

class Censor;
class ButtonManager;
class CameraController;
class SpeedoMeter;
class TeleportManager;
class GPSManager;
class CameraMinimap;
class VehicleAudio;
class Sky;

class OnlineManager : public Component, public NetworkCallbacks, public RpcReceiver {
public:
    Ref<Sky> enviroSky;     ///< the scene's sky clock; found when the half starts
    Ref<Censor> censor;
    Ref<GameObject> LoadingPanel;
    Ref<GameObject> lobbyPanel;
    Ref<GameObject> CreateRoomPanel;
    Ref<TextInput> RoomNameInput;
    Ref<GameObject> RoomNameWarning;
    Ref<TextInput> PasswordInput;
    Ref<GameObject> PasswordWarning;
    int VehicleID = 0;                   ///< the chosen truck index
    std::vector<Ref<Transform>> spawn;   ///< spawn points; at least 10
    std::vector<TemplatePtr> Vehicle;    ///< drivable trucks in truck-index order; name = network name
    int playerCounter = 0;               ///< players in the room at the last arrival or departure
    Ref<ButtonManager> buttonManager;
    Ref<CameraController> cameraController;
    Ref<SpeedoMeter> speedoMeter;
    Ref<TeleportManager> teleportManager;
    Ref<GPSManager> gpsManager;
    Ref<CameraMinimap> cameraMinimap;
    Ref<Image> screenFade;
    Ref<VehicleAudio> vehicleAudio;
    bool isKontrol = false;              ///< controls hidden by the player
    Ref<CanvasGroup> PanelKontrol;
    Ref<CanvasGroup> RoomPanel;
    Ref<GameObject> Player;              ///< the spawned local truck
    Ref<NetworkView> networkView;        ///< the scene handle of the sky-clock calls

    void Awake() override;
    void Start() override;
    void Update() override;

    void ButtonCreateRoom();
    void ButtonLeaveRoom();
    void ButtonRefresh();
    void TombolMenu();
    void ButtonHideControl();

    void RPC_RequestEnviroTime(const MessageInfo& info);
    void RPC_SetEnviroTime(int year, int day, int hour, int minute, int second);

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnLeftLobby() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnPlayerEnteredRoom(const kv::Player& player) override;
    void OnPlayerLeftRoom(const kv::Player& player) override;
    void OnDisconnected(DisconnectCause cause) override;

    void Inspect(Inspector& inspector) override;

private:
    void SpawnPlayer();
    static void Show(GameObject* go, bool shown) {
        if (go) go->SetActive(shown);
    }
    float fadeSpeed_ = 0.0f;     // screen fade per second; 0 when no fade runs
    bool rejoinLobby_ = false;   // the refresh button waits for the lobby's goodbye

    static constexpr auto inspected = InspectList(
        InspectField("VehicleID", &OnlineManager::VehicleID),
        InspectField("playerCounter", &OnlineManager::playerCounter),
        InspectField("isKontrol", &OnlineManager::isKontrol),
        InspectField("Player", &OnlineManager::Player),
        InspectField("LoadingPanel", &OnlineManager::LoadingPanel),
        InspectField("lobbyPanel", &OnlineManager::lobbyPanel),
        InspectField("CreateRoomPanel", &OnlineManager::CreateRoomPanel),
        InspectField("RoomNameInput", &OnlineManager::RoomNameInput),
        InspectField("RoomNameWarning", &OnlineManager::RoomNameWarning),
        InspectField("PasswordInput", &OnlineManager::PasswordInput),
        InspectField("PasswordWarning", &OnlineManager::PasswordWarning),
        InspectField("screenFade", &OnlineManager::screenFade),
        InspectField("PanelKontrol", &OnlineManager::PanelKontrol),
        InspectField("RoomPanel", &OnlineManager::RoomPanel),
        InspectField("networkView", &OnlineManager::networkView));
};

}  // namespace kv
