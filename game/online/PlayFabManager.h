#pragma once
// The menu's account component: signs the player in once per run with the device identifier
// (creating the account on first use), asks for a display name while the account has none,
// registers the typed name, starts the connection to the rooms when the multiplayer button is
// pressed, and deletes the account's local and remote traces.
#include "game/online/TextInput.h"
#include "platform/account.h"
#include "platform/engine.h"
#include "platform/sequence.h"
#include "platform/ui.h"

#include <string>

namespace kv {

class MenuManager;

class PlayFabManager : public Component {
public:
    static constexpr int kMinNameLength = 5;      ///< characters a name needs before it is sent
    static constexpr float kLoadingSeconds = 5.0f;  ///< the loading panel hides after this, answered or not
    static constexpr const char* kNoNameText = "Tap to pick a name";  ///< PemainName while the account has none

    Ref<MenuManager> menuManager;  ///< found in the scene when created
    Ref<GameObject> LoadingPanel;  ///< shown while signing in
    Ref<GameObject> LoginPanel;    ///< the display-name dialog
    Ref<GameObject> Warning;       ///< the service refused the name
    Ref<GameObject> ToShort;       ///< the typed name is shorter than 5 characters
    Ref<GameObject> Sukses;        ///< the name was accepted
    Ref<GameObject> NoInternetPannel;
    Ref<GameObject> buttonCancel, buttonDelete;  ///< shown only when a name exists
    Ref<Text> PemainName, PemainID;  ///< the player's name and account identifier
    Ref<TextInput> NameInputField;   ///< the name being registered
    static inline const PerRun<bool> isInitialized{false};  ///< sign-in already attempted in this run

    void Awake() override;
    void Update() override;

    void TombolUsername();
    void RegisterDisplayName();
    void TombolMultiplayer();
    void DeleteAccount();

    void InitializedPlayfab();
    void PlayfabLogin();
    void GetAccountInfo();
    void UnlinkAndroidDeviceId();
    void DeleteAllPlayerData();
    void Logout();
    static std::string ReturnMobileID();

    void Inspect(Inspector& inspector) override;

private:
    Sequence Login(bool thenPlay);
    Sequence AccountInfo(bool thenPlay);
    Sequence Register(std::string name);
    Sequence Unlink();
    Sequence DeleteStatistics();
    /// The multiplayer button's steps once the player is signed in with a name.
    void StartOnline();
    void ShowName(const std::string& name);
    void ShowAccountButtons(bool shown);
    static void SetShown(const Ref<GameObject>& panel, bool shown);
    static std::string StoredName();
    AccountTaskPtr unlinking_;  ///< the device's unlink, which the quit waits for
    bool registering_ = false;  ///< a name is with the service
    bool signingIn_ = false;    ///< a login is with the service
    std::string pendingName_;   ///< typed before the sign-in answered; sent once signed in
    int namesSubmitted_ = 0;    ///< names the player has submitted in this run

    static constexpr auto inspected = InspectList(
        InspectField("isInitialized", &PlayFabManager::isInitialized),
        InspectField("registering", &PlayFabManager::registering_),
        InspectField("LoadingPanel", &PlayFabManager::LoadingPanel),
        InspectField("LoginPanel", &PlayFabManager::LoginPanel),
        InspectField("Warning", &PlayFabManager::Warning),
        InspectField("ToShort", &PlayFabManager::ToShort),
        InspectField("Sukses", &PlayFabManager::Sukses),
        InspectField("NoInternetPannel", &PlayFabManager::NoInternetPannel),
        InspectField("buttonCancel", &PlayFabManager::buttonCancel),
        InspectField("buttonDelete", &PlayFabManager::buttonDelete),
        InspectField("PemainName", &PlayFabManager::PemainName),
        InspectField("PemainID", &PlayFabManager::PemainID),
        InspectField("NameInputField", &PlayFabManager::NameInputField));
};

}  // namespace kv
