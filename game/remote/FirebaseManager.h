#pragma once
// The one remote-content manager of a run: starts the service, asks for the notification
// permission, offers an update when the remote "version" is newer than the app's, and turns a
// push message with an address into the cross-promotion popup.
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

#include <string>

namespace kv {

struct RemoteMessage;

class FirebaseManager : public Component {
public:
    static inline const PerRun<Ref<FirebaseManager>> Instance;

    Ref<GameObject> UpdatePanel;   ///< the update-available dialog
    Ref<GameObject> popupPanel;    ///< the cross-promotion popup
    Ref<Text> gameTitle, gameDescription;
    Ref<Image> gameIcon;
    Ref<Button> downloadButton;
    Ref<Toggle> promoToggle;       ///< promotional notifications on or off
    float version = 0.0f;          ///< the remote version
    float targetVersion = 0.0f;    ///< the app's own version
    std::string Url;               ///< what the popup's button opens

    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";

    /// A decimal number such as 1.2; 0 for anything else ("1.2.3", "", "v2").
    static float ParseVersion(const std::string& text);
    /// The remote version is newer than the app's, both parsed as above.
    static bool OffersUpdate(const std::string& remote, const std::string& app) {
        return ParseVersion(remote) > ParseVersion(app);
    }

    void OnToggleChanged(bool isOn);
    void updateLink();
    void OpenGameURL();
    void RequestPermission();
    void InitFirebase();
    void CheckRemoteConfigValues();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const RemoteMessage& message);
    Sequence LoadImage(std::string address);

    void Awake() override;
    void OnDestroy() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence Initialise();
    Sequence FetchAndCheck();
    ListenerToken tokenListener_, messageListener_;
    bool subscribed_ = false;

    static constexpr auto inspected = InspectList(
        InspectField("UpdatePanel", &FirebaseManager::UpdatePanel),
        InspectField("popupPanel", &FirebaseManager::popupPanel),
        InspectField("version", &FirebaseManager::version),
        InspectField("targetVersion", &FirebaseManager::targetVersion),
        InspectField("Url", &FirebaseManager::Url),
        InspectField("subscribed", &FirebaseManager::subscribed_),
        InspectField("gameTitle", &FirebaseManager::gameTitle),
        InspectField("gameDescription", &FirebaseManager::gameDescription),
        InspectField("gameIcon", &FirebaseManager::gameIcon),
        InspectField("downloadButton", &FirebaseManager::downloadButton),
        InspectField("promoToggle", &FirebaseManager::promoToggle));
};

}  // namespace kv
