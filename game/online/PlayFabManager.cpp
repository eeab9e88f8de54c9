/*
 * Keeps the menu's player name, the stored preferences and the account service in step. Awake
 * shows the stored name and starts the run's sign-in; Login then sends any waiting name and hands
 * over to AccountInfo, which stores what the account says. The thenPlay flag travels along this
 * chain, so a multiplayer press that had to sign in first still ends in StartOnline. signingIn_,
 * registering_, pendingName_ and namesSubmitted_ settle what happens when typing and service
 * answers overlap. Deletion is a chain of its own: statistics, unlink, logout, quit.
 */
#include "game/online/PlayFabManager.h"

#include "game/common/PrefKeys.h"
#include "game/flow/MenuManager.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/multiplayer.h"
#include "platform/prefs.h"

#include <utility>

namespace kv {

void PlayFabManager::SetShown(const Ref<GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// A name stored as the empty string (an account that has none yet) counts as no name.
std::string PlayFabManager::StoredName() { return Prefs().GetString(PrefKeys::Username, ""); }

void PlayFabManager::ShowName(const std::string& name) {
    if (PemainName) PemainName->SetText(name.empty() ? kNoNameText : name);
}

void PlayFabManager::ShowAccountButtons(bool shown) {
    SetShown(buttonCancel, shown);
    SetShown(buttonDelete, shown);
}

void PlayFabManager::Awake() {
    // The stored name and identifier are shown before any service answers, so they appear even
    // when this run's sign-in has already been made or cannot be made.
    std::string name = StoredName();
    if (!name.empty()) {
        ShowName(name);
        if (PemainID) PemainID->SetText(Prefs().GetString(PrefKeys::UserID, ""));
    }
    ShowAccountButtons(!name.empty());
    menuManager = FindObjectOfType<MenuManager>();
    InitializedPlayfab();
}

void PlayFabManager::Update() {
    // Return submits the name only while the dialog is visible in the scene.
    if (LoginPanel && LoginPanel->activeInHierarchy() && Input::GetKeyDown(KeyCode::Return)) RegisterDisplayName();
}

void PlayFabManager::InitializedPlayfab() {
    // The flag belongs to the run, not to this component, so coming back to the menu does not sign
    // in again. An attempt that fails counts too; later tries come from RegisterDisplayName and
    // TombolMultiplayer.
    if (isInitialized) return;
    PlayfabLogin();
    Log::Info("Playfab Login");
    isInitialized = true;
}

// Login and Unlink both take the identifier from here, so the device that is unlinked is the one
// that signed in.
std::string PlayFabManager::ReturnMobileID() { return Device::deviceUniqueIdentifier(); }

void PlayFabManager::PlayfabLogin() {
    if (Account::settings().serverUrl.empty()) {
        // Nothing to sign in to (the game's own server could not start): the menu plays on without.
        if (const std::string& why = Account::settings().whyNone; !why.empty())
            Log::Warning("[PlayFabManager] No account service: {}; no sign-in this run", why);
        else
            Log::Warning("[PlayFabManager] No account service is configured; no sign-in this run");
        SetShown(LoadingPanel, false);
        return;
    }
    if (!Connectivity::HasNetworkConnection()) {
        Log::Info("Error. Check internet connection!");
        SetShown(LoadingPanel, false);
        return;
    }
    if (Network::IsConnected()) {
        Log::Info("Already Connected");
        return;
    }
    SetShown(LoadingPanel, true);
    StartCoroutine(Login(false));
    // The stored name is shown at once; the answer corrects it.
    std::string name = StoredName();
    if (!name.empty()) {
        ShowName(name);
        Network::SetNickName(name);
        ShowAccountButtons(true);
    } else {
        SetShown(LoginPanel, true);
        ShowAccountButtons(false);
    }
    Ref<PlayFabManager> self = this;
    // A slow answer must not keep the panel up: it goes after kLoadingSeconds, or earlier when
    // Login ends. The lambda tests its Ref because the timer may outlast the component.
    Invoke("HideLoadingPanel", kLoadingSeconds, [self] {
        if (self) SetShown(self->LoadingPanel, false);
    });
}

Sequence PlayFabManager::Login(bool thenPlay) {
    signingIn_ = true;
    auto task = Account::LoginWithAndroidDeviceID(ReturnMobileID(), true);
    co_await task;
    signingIn_ = false;
    SetShown(LoadingPanel, false);
    if (!task->succeeded()) {
        // The last known identifier stays on screen, and pendingName_ is kept, so the next
        // successful Login still sends it.
        if (PemainID) PemainID->SetText(Prefs().GetString(PrefKeys::UserID, ""));
        Log::Info("{}", task->error.GenerateErrorReport());
        SetShown(NoInternetPannel, true);
        co_return;
    }
    Log::Info("Login Successful");
    // Shown for any successful sign-in; AccountInfo hides them again if the account turns out to
    // have no name.
    ShowAccountButtons(true);
    // A name typed while signing in goes to the account first, so the answer below brings it back.
    if (!pendingName_.empty()) co_await Register(std::exchange(pendingName_, std::string()));
    StartCoroutine(AccountInfo(thenPlay));
}

void PlayFabManager::GetAccountInfo() { StartCoroutine(AccountInfo(false)); }

Sequence PlayFabManager::AccountInfo(bool thenPlay) {
    // Snapshot for the check after the wait: with 2 names submitted before and 3 after, the answer
    // may predate the third and must not overwrite it.
    const int namesBefore = namesSubmitted_;
    auto task = Account::GetAccountInfo();
    co_await task;
    if (!task->succeeded()) {
        Log::Error("{}", task->error.GenerateErrorReport());
        co_return;
    }
    Prefs().SetString(PrefKeys::UserID, task->playFabId);
    if (PemainID) PemainID->SetText(task->playFabId);
    // A name submitted since the question was asked is newer than the answer: it stays.
    if (namesSubmitted_ != namesBefore || registering_ || !pendingName_.empty()) {
        Log::Info("[PlayFabManager] The account's name is being set; the typed name stays");
        // A typed name that has already been accepted is enough to go online; while one is still
        // being registered, the online start is skipped.
        if (thenPlay && !registering_ && !StoredName().empty()) StartOnline();
        co_return;
    }
    Prefs().SetString(PrefKeys::Username, task->displayName);
    ShowName(task->displayName);
    // The empty name has already replaced the stored one, so StoredName also reports no name and
    // TombolMultiplayer will ask for one.
    if (task->displayName.empty()) {
        SetShown(LoginPanel, true);
        ShowAccountButtons(false);
        co_return;
    }
    Network::SetNickName(task->displayName);
    if (thenPlay) StartOnline();
}

void PlayFabManager::TombolUsername() {
    if (Connectivity::HasNetworkConnection()) SetShown(LoginPanel, true);
    else SetShown(NoInternetPannel, true);
}

void PlayFabManager::RegisterDisplayName() {
    if (registering_) return;  // the last name is still with the service
    std::string name = NameInputField ? NameInputField->text() : std::string();
    // Only the outcome of this try shows.
    SetShown(ToShort, false);
    SetShown(Warning, false);
    SetShown(Sukses, false);
    // Characters are counted, not bytes: a name of 4 is turned away here, one of 5 goes on.
    if (CharacterCount(name) < static_cast<std::size_t>(kMinNameLength)) {
        SetShown(ToShort, true);
        return;
    }
    // Counted before the branch, so an AccountInfo under way notices both a name sent now and one
    // kept for later.
    ++namesSubmitted_;
    if (!Account::IsClientLoggedIn()) {
        // Typed before the sign-in answered (or after it failed): kept, and sent once signed in.
        Log::Info("[PlayFabManager] The name goes to the account once the sign-in ends");
        // A newer name replaces one still waiting, so only the last is sent. If a login is running
        // it will pick the name up; otherwise one is started for it.
        pendingName_ = std::move(name);
        if (!signingIn_) {
            SetShown(LoadingPanel, true);
            StartCoroutine(Login(false));
        }
        return;
    }
    StartCoroutine(Register(std::move(name)));
}

Sequence PlayFabManager::Register(std::string name) {
    registering_ = true;
    auto task = Account::UpdateUserTitleDisplayName(name);
    co_await task;
    // Cleared before the outcome is examined, so a refused name can be followed by another try.
    registering_ = false;
    if (!task->succeeded()) {
        Log::Info("{}", task->error.errorMessage.empty() ? task->error.GenerateErrorReport() : task->error.errorMessage);
        SetShown(Warning, true);
        co_return;
    }
    // The service's spelling of the name wins; the typed one is used only if the answer carries
    // none.
    std::string accepted = task->displayName.empty() ? name : task->displayName;
    SetShown(Sukses, true);
    Prefs().SetString(PrefKeys::Username, accepted);
    Network::SetNickName(accepted);
    ShowName(accepted);
    ShowAccountButtons(true);
}

void PlayFabManager::TombolMultiplayer() {
    if (!Connectivity::HasNetworkConnection()) {
        SetShown(NoInternetPannel, true);
        return;
    }
    // The rooms know a player by the signed-in account's name: sign in first, or name the account.
    if (!Account::IsClientLoggedIn()) {
        // A login under way keeps the thenPlay it was started with, so this press does not add an
        // online start to it.
        if (signingIn_) return;
        SetShown(LoadingPanel, true);
        StartCoroutine(Login(true));
        return;
    }
    if (StoredName().empty()) {
        SetShown(LoginPanel, true);
        return;
    }
    StartOnline();
}

void PlayFabManager::StartOnline() {
    if (Network::IsConnected()) {
        Log::Info("Already Connected");
    } else {
        // The nickname is set before connecting, so the connection starts under the stored name.
        Network::SetNickName(StoredName());
        Network::ConnectUsingSettings();
        Log::Info("Connected to master");
    }
    if (menuManager) menuManager->TombolPlayMultiplayer();
    else Log::Error("[PlayFabManager] No MenuManager in the scene; the online game cannot start");
}

void PlayFabManager::DeleteAccount() {
    // The statistics go first: the unlink ends the account's tickets, the one they are sent with too.
    DeleteAllPlayerData();
    Prefs().DeleteAll();
}

void PlayFabManager::UnlinkAndroidDeviceId() { StartCoroutine(Unlink()); }

Sequence PlayFabManager::Unlink() {
    auto task = Account::UnlinkAndroidDeviceID(ReturnMobileID());
    // Stored before the wait, because DeleteStatistics looks for the task right after starting
    // this sequence.
    unlinking_ = task;
    co_await task;
    if (task->succeeded()) Log::Info("Android device ID unlinked successfully.");
    else Log::Info("Error unlinking Android device ID: {}", task->error.GenerateErrorReport());
}

void PlayFabManager::DeleteAllPlayerData() { StartCoroutine(DeleteStatistics()); }

Sequence PlayFabManager::DeleteStatistics() {
    auto task = Account::UpdatePlayerStatistics({});
    co_await task;
    // The unlink is sent whether or not the statistics were cleared; a failure there only prevents
    // the logout and quit below.
    UnlinkAndroidDeviceId();
    if (!task->succeeded()) {
        Log::Info("Error deleting player statistics: {}", task->error.GenerateErrorReport());
        co_return;
    }
    Log::Info("Player statistics deleted successfully.");
    // Quitting with the unlink still on its way could lose it, and with it the name's release.
    if (unlinking_) co_await unlinking_;
    // Credentials are dropped only after the wait above, since the unlink is made with the
    // signed-in account.
    Logout();
    Application::Quit();
}

void PlayFabManager::Logout() {
    Account::ForgetAllCredentials();
    Log::Info("User logged out.");
}

void PlayFabManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("signedIn", Account::IsClientLoggedIn());
    inspector.Field("hasNetwork", Connectivity::HasNetworkConnection());
    inspector.Field("accountServer", Account::settings().serverUrl);
    inspector.Bind("TombolUsername", this, &PlayFabManager::TombolUsername);
    inspector.Bind("RegisterDisplayName", this, &PlayFabManager::RegisterDisplayName);
    inspector.Bind("TombolMultiplayer", this, &PlayFabManager::TombolMultiplayer);
    inspector.Bind("DeleteAccount", this, &PlayFabManager::DeleteAccount);
    inspector.Bind("PlayfabLogin", this, &PlayFabManager::PlayfabLogin);
    inspector.Bind("GetAccountInfo", this, &PlayFabManager::GetAccountInfo);
    inspector.Bind("Logout", this, &PlayFabManager::Logout);
}

}  // namespace kv
