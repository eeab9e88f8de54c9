#pragma once
// Web requests, files in the data folder and opening pages, as the game sees them.
//
// A request runs inside the engine: it advances once per frame and never holds a frame up, so
// a sequence awaits it with `co_await request`. Only http, https and file addresses are fetched.
// Every request is bounded: a timeout, a size limit and at most a few redirects (each to http
// or https only); a request that breaks a bound fails with a message that says which.
#include "platform/audio.h"
#include "platform/sequence.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Texture2D;

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

const char* WebResultName(WebResult result);  ///< "Success", "ConnectionError", ...

/// The bounds of one request.
struct WebLimits {
    double timeoutSeconds = 15.0;          ///< from start to the last byte, wall-clock seconds
    double connectTimeoutSeconds = 5.0;    ///< to open the connection
    std::size_t maxBytes = 8u << 20;       ///< a body larger than this fails the request
    int maxRedirects = 3;
};

/// What the downloaded bytes become once they are all there.
enum class WebDecode { Bytes, Texture, Audio };

class WebRequest final : public AsyncWork {
public:
    /// Downloads `url` as bytes.
    static std::shared_ptr<WebRequest> Get(std::string url, WebLimits limits = {});
    /// Downloads `url` and decodes it as a PNG or JPEG picture.
    static std::shared_ptr<WebRequest> GetTexture(std::string url, WebLimits limits = {});
    /// Downloads `url` and decodes it as a sound of `type`.
    static std::shared_ptr<WebRequest> GetAudioClip(std::string url, AudioType type, WebLimits limits = {});
    /// Sends `body` with the given content type.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType,
                                            WebLimits limits = {});

    bool isDone() const override { return result_ != WebResult::InProgress; }
    WebResult result() const { return result_; }
    bool succeeded() const { return result_ == WebResult::Success; }
    /// Why it failed; empty on success.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    const std::string& url() const { return url_; }
    /// The downloaded body (kept on success and on an HTTP error answer).
    const std::vector<uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }
    /// The decoded picture or sound; null unless the request succeeded.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const AudioClipPtr& audioClip() const { return clip_; }

    /// Stops a request in progress (it fails with "aborted"); a finished one is left as it is.
    void Abort();

    ~WebRequest() override;

    // ---- used by the engine ----
    struct Spec {
        std::string url;
        WebLimits limits;
        WebDecode decode = WebDecode::Bytes;
        AudioType audioType = AudioType::Unknown;
        std::string postBody;
        std::string contentType;
        bool post = false;
    };
    explicit WebRequest(Spec spec) : spec_(std::move(spec)), url_(spec_.url) {}
    const Spec& spec() const { return spec_; }
    void Finish(WebResult result, std::string error, long code, std::vector<uint8_t> data);
    void* transfer = nullptr;  ///< the backend's handle while in progress
    uint64_t number = 0;       ///< the order the engine's requests were made in, from 1

private:
    Spec spec_;
    std::string url_;
    WebResult result_ = WebResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::vector<uint8_t> data_;
    std::shared_ptr<Texture2D> texture_;
    AudioClipPtr clip_;
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

/// An http or https address: all that what a server says may make the game fetch (file
/// addresses are for what the player picks).
bool IsWebAddress(std::string_view url);

/// Files in the data folder and next to it.
class Files {
public:
    static bool Exists(const std::filesystem::path& path);
    /// Writes through a temporary file in the same folder and a rename, so that a reader sees
    /// the old file or the whole new one, never a part. False, with the reason in `error`.
    [[nodiscard]] static bool WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                            std::string& error);
    /// Empty when the file cannot be read.
    static std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
};

/// Opens pages in the desktop's browser.
class WebPages {
public:
    /// Opens an http or https address, or a store address ("market://details?id=...") mapped
    /// to the store page set in the config file. Anything else is refused with a warning.
    /// False when nothing was opened.
    static bool OpenURL(const std::string& url);
    /// The page a store address opens: "{id}" in it is replaced by the app's identifier.
    static void SetStorePage(std::string pageTemplate);
    /// Named pages from the config file ("Instagram", "Web", ...): the maker's accounts.
    static void SetPage(const std::string& name, std::string url);
    /// Empty when none is set.
    static std::string Page(const std::string& name);
    /// The address OpenURL would hand to the browser, or empty when it would refuse.
    static std::string Resolve(const std::string& url);
    /// The addresses opened in this run, oldest first.
    static const std::vector<std::string>& opened();
    /// Headless runs and tests record the address only and start no browser.
    static void SetLaunchBrowser(bool launch);
};

}  // namespace kv
