#pragma once
// Fetches the three viral horn sounds once: their addresses come from the remote configuration,
// each is kept as an MP3 in the data folder and its path stored under the file name without its
// extension. A kept file is never downloaded again; removing it is how a new sound arrives.
#include "platform/audio.h"
#include "platform/engine.h"

#include <functional>
#include <string>

namespace kv {

class TeloletDownloader : public Component {
public:
    AudioClipPtr teloletViral1, teloletViral2, teloletViral3;
    bool isReady = false;  ///< at least one clip is loaded
    bool finished = false;  ///< the run has ended, whatever came of it
    bool IsReady() const { return isReady; }

    struct Entry {
        std::string rcKey;     ///< remote-configuration key of the address
        std::string fileName;  ///< the file in the data folder
        std::function<void(AudioClipPtr)> assign;
    };

    /// Bounds of one horn download: 20 s, 4 MiB, three redirects.
    static constexpr double kTimeoutSeconds = 20.0;
    static constexpr std::size_t kMaxBytes = 4u << 20;

    void Start() override;
    Sequence InitProcess();
    /// Sets `failed` when a step of the start-up fails.
    Sequence InitializeFirebase(bool& failed);
    Sequence DownloadOrLoad(Entry e);
    Sequence LoadFromDisk(std::string path, std::function<void(AudioClipPtr)> onLoaded);
    void SavePrefs(const std::string& fileName, const std::string& path);

    /// Undoes one level of escaping of "/": every "%252F" becomes "%2F"; nothing else changes.
    static std::string RewriteAddress(std::string url);

    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("isReady", &TeloletDownloader::isReady),
        InspectField("finished", &TeloletDownloader::finished));
};

}  // namespace kv
