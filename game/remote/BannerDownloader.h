#pragma once
// Downloads the remotely configured banner once per version and keeps it as a PNG in the data
// folder; the billboards show the kept picture. The version is the text after the last "_" of the
// address's file name (promo_12.png is version 12), so renaming the picture publishes a new one.
#include "platform/engine.h"

#include <string>

namespace kv {

class BannerDownloader : public Component {
public:
    static inline const PerRun<Ref<BannerDownloader>> Instance;

    std::string bannerUrl;        ///< remote "banner"
    std::string bannerLink;       ///< remote "link"
    std::string detectedVersion;  ///< the version in bannerUrl
    std::string localVersion;     ///< the version of the kept file
    std::string cachePath;        ///< the kept file
    bool isReady = false;         ///< a kept picture exists
    bool finished = false;        ///< the run has ended, whatever came of it

    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr std::size_t kMaxBytes = 8u << 20;

    const std::string& GetCachePath() const { return cachePath; }
    const std::string& GetBannerLink() const { return bannerLink; }
    bool IsReady() const { return isReady; }
    /// "unknown" without a "_" followed by something in the file name.
    static std::string ExtractVersionFromUrl(const std::string& address);
    /// The data folder's "banner_cache.png".
    static std::string DefaultCachePath();

    void Awake() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence Run();
    Sequence DownloadAndCache(std::string address);
    void Remember();

    static constexpr auto inspected = InspectList(
        InspectField("bannerUrl", &BannerDownloader::bannerUrl),
        InspectField("bannerLink", &BannerDownloader::bannerLink),
        InspectField("detectedVersion", &BannerDownloader::detectedVersion),
        InspectField("localVersion", &BannerDownloader::localVersion),
        InspectField("cachePath", &BannerDownloader::cachePath),
        InspectField("isReady", &BannerDownloader::isReady),
        InspectField("finished", &BannerDownloader::finished));
};

}  // namespace kv
