/*
 * Runs one coroutine that brings up the remote configuration and then handles the three sounds in
 * turn. A kept file that plays is used as it is; otherwise the sound is downloaded, written to
 * disk and loaded back from there. The path then goes into the preferences, where TeloletManager
 * looks for it. A sound that fails is skipped without stopping the next, and isReady is judged
 * after the last.
 */
#include "game/horns/TeloletDownloader.h"

#include "platform/prefs.h"
#include "platform/remote.h"
#include "platform/web.h"

#include <filesystem>

namespace kv {

std::string TeloletDownloader::RewriteAddress(std::string url) {
    // In "a%252Fb" the match is at 1, the text becomes "a%2Fb" and the search resumes at 4, just
    // past the three characters put in. The match is case-sensitive, so "%252f" stays.
    for (std::size_t at = url.find("%252F"); at != std::string::npos; at = url.find("%252F", at + 3))
        url.replace(at, 5, "%2F");
    return url;
}

void TeloletDownloader::Start() {
    // The component is passed as a parameter, not captured: parameters are copied into the
    // coroutine, while captures would die with the temporary lambda at the first suspension.
    StartCoroutine([](TeloletDownloader* self) -> Sequence {
        co_await self->InitProcess();
        self->finished = true;
    }(this));
}

Sequence TeloletDownloader::InitializeFirebase(bool& failed) {
    auto check = RemoteService::CheckAndFixDependenciesAsync();
    co_await check;
    if (check->status != DependencyStatus::Available) {
        Log::Error("[TeloletDownloader] Firebase dependency error: {}", DependencyStatusName(check->status));
        co_return;
    }
    auto defaults = RemoteConfig::SetDefaultsAsync({{"TeloletViral1_URL", ""}, {"TeloletViral2_URL", ""}, {"TeloletViral3_URL", ""}});
    co_await defaults;
    auto fetch = RemoteConfig::FetchAsync(0.0);
    co_await fetch;
    if (fetch->IsFaulted()) {
        failed = true;
        co_return;
    }
    // Fetched values are not readable until they are activated, so this has to come before
    // DownloadOrLoad asks for an address.
    auto activate = RemoteConfig::ActivateAsync();
    co_await activate;
    failed = activate->IsFaulted();
}

Sequence TeloletDownloader::InitProcess() {
    bool failed = false;
    // The flag lives in this coroutine, which waits here, so the reference stays valid throughout
    // the call.
    co_await InitializeFirebase(failed);
    if (failed) co_return;
    const Entry entries[] = {
        {"TeloletViral1_URL", "TeloletViral1.mp3", [this](AudioClipPtr c) { teloletViral1 = std::move(c); }},
        {"TeloletViral2_URL", "TeloletViral2.mp3", [this](AudioClipPtr c) { teloletViral2 = std::move(c); }},
        {"TeloletViral3_URL", "TeloletViral3.mp3", [this](AudioClipPtr c) { teloletViral3 = std::move(c); }},
    };
    for (const Entry& e : entries) co_await DownloadOrLoad(e);
    isReady = teloletViral1 || teloletViral2 || teloletViral3;
}

// The entry is taken by value, so its strings and callback last across every suspension.
Sequence TeloletDownloader::DownloadOrLoad(Entry e) {
    std::string url = RemoteConfig::GetValue(e.rcKey).StringValue;
    // An address is needed even for a kept file: an entry without one ends here, before the disk
    // is looked at.
    if (url.empty()) co_return;
    url = RewriteAddress(std::move(url));
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) {
        Log::Warning("[TeloletDownloader] No data folder: {} is not kept", e.fileName);
        co_return;
    }
    std::string localPath = (std::filesystem::path(data) / e.fileName).string();
    if (Files::Exists(localPath)) {
        bool loaded = false;
        // Capturing locals by reference works because this coroutine waits for the load to end.
        // The flag is set only by the callback, which LoadFromDisk runs on success alone.
        co_await LoadFromDisk(localPath, [&loaded, &e](AudioClipPtr clip) {
            loaded = true;
            e.assign(std::move(clip));
        });
        if (loaded) {
            // The path is stored again on each run, so the preference follows the data folder if
            // its location changes.
            SavePrefs(e.fileName, localPath);
            co_return;
        }
        // A kept file that no longer decodes is fetched again rather than kept silent for good.
        Log::Warning("[TeloletDownloader] The kept {} cannot be played; it is downloaded again", e.fileName);
    }
    // Tested only after the disk, so an unsuitable address does not silence a sound that is
    // already kept.
    if (!IsWebAddress(url)) {
        Log::Warning("[TeloletDownloader] {} '{}' is not an http or https address; it is not fetched", e.rcKey, url);
        co_return;
    }
    // The sounds are handled one after another, so a download that never ended would also hold up
    // those behind it.
    WebLimits limits;
    limits.timeoutSeconds = kTimeoutSeconds;
    limits.maxBytes = kMaxBytes;
    // The sound is decoded before it is kept: bytes that are no sound never reach the data folder.
    auto request = WebRequest::GetAudioClip(url, AudioType::MPEG, limits);
    co_await request;
    if (!request->succeeded()) co_return;
    std::string error;
    if (!Files::WriteAllBytes(localPath, request->data(), error)) {
        Log::Warning("[TeloletDownloader] Failed saving {}: {}", e.fileName, error);
        co_return;
    }
    // The clip is taken from the written file, not from the request in hand, so it loads the same
    // way as on later runs.
    co_await LoadFromDisk(localPath, e.assign);
    SavePrefs(e.fileName, localPath);
}

Sequence TeloletDownloader::LoadFromDisk(std::string path, std::function<void(AudioClipPtr)> onLoaded) {
    if (!Files::Exists(path)) co_return;
    auto request = WebRequest::GetAudioClip("file://" + path, AudioType::MPEG);
    co_await request;
    // On failure the callback is not run, and DownloadOrLoad relies on that to tell a bad file
    // from a good one.
    if (request->succeeded()) onLoaded(request->audioClip());
    else Log::Warning("[TeloletDownloader] {}: {}", path, request->error());
}

void TeloletDownloader::SavePrefs(const std::string& fileName, const std::string& path) {
    // "TeloletViral1.mp3" is stored under "TeloletViral1", the key TeloletManager reads; a
    // different file name would break that link.
    Prefs().SetString(std::filesystem::path(fileName).stem().string(), path);
    if (!Prefs().Flush()) Log::Warning("[TeloletDownloader] The preferences could not be flushed");
}

void TeloletDownloader::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.Field("teloletViral1", teloletViral1 ? teloletViral1->name() : std::string());
    inspector.Field("teloletViral2", teloletViral2 ? teloletViral2->name() : std::string());
    inspector.Field("teloletViral3", teloletViral3 ? teloletViral3->name() : std::string());
}

}  // namespace kv
