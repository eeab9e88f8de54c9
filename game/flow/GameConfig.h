#pragma once
// The build's configuration record: product facts, and the service identifiers, which are
// settings read from the config file in the data folder (created with these defaults).
#include "platform/ads.h"
#include "platform/multiplayer.h"

#include <filesystem>
#include <string>

namespace kv {

enum class AdMode { NoAds = 0, Demo = 1, Live = 2 };

struct GameConfig {
    std::string GameName = "Kestrovan";
    std::string PackageName = "com.varnothstudio.kestrovan";
    std::string CompanyName = "Varnoth Studio";
    std::string VersionName = "1.0";
    int VersionCode = 1;
    bool UseLogo = false;
    std::string PlayFabTitleID;  ///< account service title (setting)
    std::string PhotonAppID;     ///< multiplayer service application (setting)
    bool UseImmersiveAds = true;
    AdMode CurrentMode = AdMode::NoAds;
    std::string AppID;  ///< advertising application (setting)
    std::string AppOpen;
    std::string Interstitial;
    std::string Rewarded;
    std::string RewardedPlay;
    std::string Immersive;
    std::string ImmersivePlay;
    std::string TestDeviceID;           ///< the developer's device for test ads (setting)
    std::string ConsentTestDeviceHash;  ///< its hashed identifier for the consent form (setting)
    double AdLoadDelay = 1.0;           ///< house network: seconds from request to answer
    double AdFillRate = 1.0;            ///< house network: share of requests filled, 0..1
    double AdCountdown = 5.0;           ///< house network: seconds a shown ad runs
    std::string ServerAddress;                   ///< room server host; empty: the game serves its own rooms
    double ServerPort = 5056;                    ///< room server UDP port, the embedded one's too (0: a free port, found by nobody else)
    std::string EmbeddedServerBind = "127.0.0.1";  ///< "0.0.0.0" lets the local network join the embedded server
    std::string ContentServer;  ///< kestrovan-server's HTTP base address; empty: the game runs its own
    std::string StorePage = "https://play.google.com/store/apps/details?id={id}";  ///< a store address opens this
    std::string PromoPicture;   ///< the in-world ad picture's address; empty: the server's banner
    /// The maker's pages behind the menu's link buttons, by button.
    std::string LinkInstagram = "https://www.instagram.com/varnothstudio";
    std::string LinkTiktok = "https://www.tiktok.com/@varnothstudio";
    std::string LinkYoutube = "https://www.youtube.com/@varnothstudio";
    std::string LinkWeb = "https://varnoth.example/";
    std::string LinkMore = "https://play.google.com/store/apps/dev?id=varnothstudio";
    std::string LinkMoreInternational = "https://play.google.com/store/apps/dev?id=varnothstudio.intl";
    double DayLength = 24.0;            ///< minutes of play per game day of the sky clock

    /// The advertising service's settings from this record.
    AdNetworkSettings AdSettings() const;
    /// The multiplayer service's settings from this record.
    NetworkSettings NetSettings() const;

    /// Reads the settings from `path`, writing a file with the defaults when there is none.
    /// A file that cannot be read is left untouched for its owner to mend; the defaults are used.
    static GameConfig Load(const std::filesystem::path& path);
};

}  // namespace kv
