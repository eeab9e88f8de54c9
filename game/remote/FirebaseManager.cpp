/*
 * Awake claims the single instance and starts two independent paths: the service initialisation
 * coroutine and the platform's notification permission request. Initialisation subscribes to
 * messaging and then starts the remote version check, which may open the update panel. Later, each
 * message with an address fills the popup and stores Url, which OpenGameURL reads when the button
 * is pressed. OnDestroy removes the subscriptions, since their callbacks hold a plain pointer to
 * this component.
 */
#include "game/remote/FirebaseManager.h"

#include "game/common/PrefKeys.h"
#include "game/flow/GameConfig.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/remote.h"
#include "platform/rendering.h"
#include "platform/web.h"

namespace kv {


// The text must parse as one number: "1.2" gives 1.2, while text that does not parse gives 0
// instead of an error.
float FirebaseManager::ParseVersion(const std::string& text) {
    ConfigValue value{text};
    double v = 0.0;
    return value.TryDouble(v) ? static_cast<float>(v) : 0.0f;
}

void FirebaseManager::Awake() {
    // A component that does not get the instance stops here, so it neither subscribes nor asks for
    // permission.
    if (!ClaimInstance(Instance, this)) return;
    DontDestroyOnLoad(gameObject());
    InitFirebase();
    RequestPermission();
}

void FirebaseManager::OnDestroy() {
    // Initialisation may have stopped early or never begun, in which case there are no listeners
    // to remove.
    if (!subscribed_) return;
    Messaging::TokenReceived().RemoveListener(tokenListener_);
    Messaging::MessageReceived().RemoveListener(messageListener_);
}

void FirebaseManager::InitFirebase() { StartCoroutine(Initialise()); }

Sequence FirebaseManager::Initialise() {
    auto check = RemoteService::CheckAndFixDependenciesAsync();
    co_await check;
    if (check->status != DependencyStatus::Available) {
        Log::Error("[FirebaseManager] Firebase not available");
        co_return;
    }
    Analytics::SetAnalyticsCollectionEnabled(true);
    co_await Messaging::RequestPermissionAsync();
    // The tokens are kept because OnDestroy needs them to remove exactly these listeners.
    tokenListener_ = Messaging::TokenReceived().AddListener([this](const std::string& t) { OnTokenReceived(t); });
    messageListener_ = Messaging::MessageReceived().AddListener([this](const RemoteMessage& m) { OnMessageReceived(m); });
    // Set only after both listeners are added, so OnDestroy can rely on both tokens being filled.
    subscribed_ = true;
    CheckRemoteConfigValues();
    Log::Info("[FirebaseManager] Firebase fully initialized.");
}

// Asks only if the permission has not been granted yet; the answers are just logged, and nothing
// here waits for them.
void FirebaseManager::RequestPermission() {
    if (Permission::HasUserAuthorizedPermission(kPermission)) {
        Log::Info("[FirebaseManager] Notifikasi sudah diizinkan.");
        return;
    }
    Permission::Callbacks answers;
    answers.PermissionGranted = [](const std::string& p) { Log::Info("[FirebaseManager] {} granted.", p); };
    answers.PermissionDenied = [](const std::string& p) { Log::Info("[FirebaseManager] {} denied.", p); };
    answers.PermissionDeniedAndDontAskAgain = [](const std::string& p) {
        Log::Info("[FirebaseManager] {} denied and don't ask again.", p);
    };
    Permission::RequestUserPermission(kPermission, answers);
}

void FirebaseManager::CheckRemoteConfigValues() { StartCoroutine(FetchAndCheck()); }

Sequence FirebaseManager::FetchAndCheck() {
    auto fetch = RemoteConfig::FetchAsync(3600.0);
    co_await fetch;
    // Both the task and the service's own fetch status must report success; otherwise the version
    // fields and the panel stay as they are.
    if (!fetch->IsCompletedSuccessfully() || RemoteConfig::lastFetchStatus() != FetchStatus::Success) co_return;
    // Activation comes before the read so that the values just fetched are the ones in use.
    co_await RemoteConfig::ActivateAsync();
    version = ParseVersion(RemoteConfig::GetValue("version").StringValue);
    targetVersion = ParseVersion(Application::version());
    // Strictly newer: remote "1.3" against app "1.2" opens the panel, while equal versions do not.
    // A remote text that parses to 0 offers nothing to an app with a positive version.
    if (version > targetVersion) {
        if (UpdatePanel) UpdatePanel->SetActive(true);
        Analytics::LogEvent("update_available", "version", version);
    }
}

// The token's text is deliberately left out of the log line.
void FirebaseManager::OnTokenReceived(const std::string&) {
    Log::Info("[FirebaseManager] A registration token was received.");
}

void FirebaseManager::OnMessageReceived(const RemoteMessage& message) {
    if (message.Data.empty()) return;
    // A missing key reads as an empty string, so title, description and icon are optional.
    auto read = [&](const char* key) {
        auto it = message.Data.find(key);
        return it == message.Data.end() ? std::string() : it->second;
    };
    std::string title = read("title"), description = read("description"), icon = read("icon");
    Url = read("url");
    // The address is the one required entry; without it the popup's texts and visibility are not
    // touched.
    if (Url.empty()) return;
    if (gameTitle) gameTitle->SetText(title);
    if (gameDescription) gameDescription->SetText(description);
    // The icon loads on its own, so the popup opens without waiting for it.
    StartCoroutine(LoadImage(icon));
    if (popupPanel) popupPanel->SetActive(true);
    if (downloadButton) {
        // Each message replaces the listener; otherwise after two messages one press would open
        // the page twice. The listener reads Url when pressed, not when added.
        downloadButton->onClick.RemoveAllListeners();
        downloadButton->onClick.AddListener([this] { OpenGameURL(); });
    }
}

// Takes a copy of the address because the caller's string is gone before the download ends. An
// empty address or a failed request leaves the current icon in place.
Sequence FirebaseManager::LoadImage(std::string address) {
    if (address.empty()) co_return;
    WebLimits limits;
    // 4 << 20 is 4,194,304 bytes, or 4 MiB.
    limits.maxBytes = 4u << 20;
    auto request = WebRequest::GetTexture(address, limits);
    co_await request;
    if (!request->succeeded() || !gameIcon) co_return;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = request->texture()->name;
    sprite->texture = request->texture();
    gameIcon->SetSprite(std::move(sprite));
}

void FirebaseManager::OpenGameURL() {
    if (Url.empty()) return;
    WebPages::OpenURL(Url);
    Analytics::LogEvent("CrossPromote", "open_url", Url);
}

// The market scheme is handled by the store app on Android; the package name comes from a newly
// built GameConfig.
void FirebaseManager::updateLink() { WebPages::OpenURL("market://details?id=" + GameConfig{}.PackageName); }

// Stores the choice as 1 or 0.
void FirebaseManager::OnToggleChanged(bool isOn) {
    Prefs().SetInt(PrefKeys::PromoNotifications, isOn ? 1 : 0);
    Log::Info("[FirebaseManager] Notifikasi promosi: {}", isOn ? "Aktif" : "Nonaktif");
}

void FirebaseManager::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Bind("OnToggleChanged", this, &FirebaseManager::OnToggleChanged);
    inspector.Bind("updateLink", this, &FirebaseManager::updateLink);
    inspector.Bind("OpenGameURL", this, &FirebaseManager::OpenGameURL);
}

}  // namespace kv
