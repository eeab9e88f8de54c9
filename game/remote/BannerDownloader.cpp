/*
 * Awake claims the single instance and starts Run, which works through a fixed chain: service
 * check, config fetch, activation, version comparison and, if needed, a download. The picture goes
 * to cachePath, while its path and link go to the preferences, where BillboardManager reads them.
 * Early exits for a failed fetch or an empty address fall back on a file kept from before.
 */
#include "game/remote/BannerDownloader.h"

#include "game/common/PrefKeys.h"
#include "platform/prefs.h"
#include "platform/remote.h"
#include "platform/rendering.h"
#include "platform/web.h"

#include <filesystem>

namespace kv {


// Cuts the address down step by step: "a/promo_12.png?x=1" loses its query, then its folders, then
// its extension, and "promo_12" leaves "12". A name such as "promo_.png" has nothing after the
// underscore and gives "unknown".
std::string BannerDownloader::ExtractVersionFromUrl(const std::string& address) {
    if (address.empty()) return "unknown";
    std::string path = address.substr(0, address.find_first_of("?#"));
    // Without a slash, npos + 1 wraps to 0, so the whole path is taken as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    auto underscore = name.find_last_of('_');
    if (underscore == std::string::npos || underscore + 1 == name.size()) return "unknown";
    return name.substr(underscore + 1);
}

std::string BannerDownloader::DefaultCachePath() {
    const std::string& data = Application::persistentDataPath();
    return data.empty() ? std::string() : (std::filesystem::path(data) / "banner_cache.png").string();
}

void BannerDownloader::Awake() {
    if (!ClaimInstance(Instance, this)) return;
    DontDestroyOnLoad(gameObject());
    // The component is passed as a parameter because parameters are copied into the coroutine's
    // frame. A capture would live in the temporary lambda, which is gone once the coroutine
    // resumes.
    StartCoroutine([](BannerDownloader* self) -> Sequence {
        co_await self->Run();
        self->finished = true;
    }(this));
}

Sequence BannerDownloader::Run() {
    auto check = RemoteService::CheckAndFixDependenciesAsync();
    co_await check;
    if (check->status != DependencyStatus::Available) co_return;
    cachePath = DefaultCachePath();
    if (cachePath.empty()) {
        Log::Warning("[BannerDownloader] No data folder: the banner is not kept");
        co_return;
    }
    // Read before anything is downloaded, so the comparison below is with the version stored
    // earlier.
    localVersion = Prefs().GetString(PrefKeys::BannerVersion, "none");
    auto fetch = RemoteConfig::FetchAsync();
    co_await fetch;
    if (fetch->IsFaulted()) {
        // With no fresh config, a picture from an earlier run still counts as ready; bannerUrl and
        // bannerLink are not filled in.
        isReady = Files::Exists(cachePath);
        co_return;
    }
    co_await RemoteConfig::ActivateAsync();
    bannerUrl = RemoteConfig::GetValue("banner").StringValue;
    bannerLink = RemoteConfig::GetValue("link").StringValue;
    detectedVersion = ExtractVersionFromUrl(bannerUrl);
    if (bannerUrl.empty()) {
        isReady = Files::Exists(cachePath);
        co_return;
    }
    // The file is checked as well as the version, so a deleted picture is fetched again even if
    // its version is unchanged.
    if (!(Files::Exists(cachePath) && detectedVersion == localVersion)) {
        co_await DownloadAndCache(bannerUrl);
        Prefs().SetString(PrefKeys::BannerVersion, detectedVersion);
    }
    // Runs without a download too, because the remote link can change while the picture stays the
    // same.
    if (Files::Exists(cachePath)) Remember();
    isReady = Files::Exists(cachePath);
}

void BannerDownloader::Remember() {
    Prefs().SetString(PrefKeys::BannerPath, cachePath);
    Prefs().SetString(PrefKeys::BannerLink, bannerLink);
    if (!Prefs().Flush()) Log::Warning("[BannerDownloader] The preferences could not be flushed");
}

// The address is taken by value so that the coroutine owns it across its waits.
Sequence BannerDownloader::DownloadAndCache(std::string address) {
    if (address.empty()) co_return;
    if (!IsWebAddress(address)) {
        Log::Warning("[BannerDownloader] The remote banner '{}' is not an http or https address; it is not fetched",
                     address);
        co_return;
    }
    WebLimits limits;
    limits.timeoutSeconds = kTimeoutSeconds;
    limits.maxBytes = kMaxBytes;
    auto request = WebRequest::GetTexture(address, limits);
    co_await request;
    if (!request->succeeded()) co_return;
    // Encoded again from the decoded picture: only a real picture ever reaches the cache.
    std::vector<uint8_t> png = request->texture()->EncodeToPNG();
    std::string error;
    // An empty encoding skips the write and leaves error empty, which is why the message then says
    // "no picture".
    if (png.empty() || !Files::WriteAllBytes(cachePath, png, error)) {
        Log::Warning("[BannerDownloader] The banner could not be kept: {}", error.empty() ? "no picture" : error);
        co_return;
    }
    Prefs().SetString(PrefKeys::BannerVersion, detectedVersion);
    Remember();
}

void BannerDownloader::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
}

}  // namespace kv
