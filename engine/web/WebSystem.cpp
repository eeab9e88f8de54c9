/*
 * Takes web and file requests from the moment they are made to their finished result, live or in
 * replay. Start numbers each request and puts it in one of three places: files_ for disk reads,
 * active_ for curl transfers, or waiting_ during a replay. Poll then moves them on. Live answers
 * go through Deliver, which notes them on the input tap before WebRequest::Finish decodes them. In
 * a replay, AnswerFrom unpacks taped events into answers_, and Poll pairs them with waiting_ by
 * request number, so numbering must run the same way in both modes.
 */
#include "engine/web/WebSystem.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/rendering.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kv {

namespace {

// Only s is lowered, so prefix must already be in lower case or its capitals never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Never gives less than 1 ms, because curl reads a timeout of 0 as a request for its default, not
// as "at once". So 2.5 seconds gives 2500, and 0 gives 1.
long Millis(double seconds) { return static_cast<long>(std::max(1.0, seconds * 1000.0)); }

// The file name of an address without its extension: the name a downloaded clip gets.
std::string ClipName(const std::string& url) {
    // Cuts the query and fragment first, since either may hold slashes or dots:
    // "sounds/beep.ogg?v=1.2" becomes "sounds/beep.ogg", then "beep.ogg", then "beep". With no
    // slash, npos + 1 wraps to 0 and the whole text is kept; with no dot, the name stays whole.
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

bool IsWebAddress(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// One curl transfer and what it needs while it runs. Curl holds raw pointers to this object and to
// its errorBuffer, so it must not move: active_ keeps it behind a unique_ptr, and the vector can
// grow freely.
struct WebSystem::Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::vector<uint8_t> body;
    std::size_t limit = 0;
    bool tooLarge = false;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle goes before the header list it refers to. By then the handle must be out of
    // the multi handle, which Complete, Abort and ~WebSystem see to. Freeing a null list does
    // nothing.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        std::size_t n = size * count;
        // Counts the bytes that really arrive, which also covers a server that declares no length.
        // With a limit of 1000 and 900 bytes held, a chunk of 200 is refused whole; a chunk of 100
        // still fits.
        if (t->body.size() + n > t->limit) {
            t->tooLarge = true;
            return 0;  // curl stops the transfer with a write error
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }
};

WebSystem::WebSystem() {
    // A function static, so curl's global setup runs once, before the first multi handle is made,
    // however many WebSystems follow.
    static CurlGlobal global;
    multi_ = curl_multi_init();
    Engine::Current().AddSystem(this);
}

WebSystem::~WebSystem() {
    if (Engine::Exists()) Engine::Current().RemoveSystem(this);
    // Handles leave the multi handle before it is cleaned up. Clearing request->transfer matters
    // because others may share the request and outlive the Transfer, which dies with active_.
    for (auto& t : active_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        t->request->transfer = nullptr;
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void WebSystem::Start(const std::shared_ptr<WebRequest>& request) {
    const auto& spec = request->spec();
    // Counted before any check, so a refused address uses up a number too. A replay refuses the
    // same address at the same point, and later requests keep the numbers they had on the tape.
    request->number = ++started_;
    bool file = StartsWithNoCase(spec.url, "file://");
    if (!file && !IsWebAddress(spec.url)) {
        request->Finish(WebResult::ConnectionError,
                        spec.url.empty() ? "no address was given" : "only http, https and file addresses are fetched",
                        0, {});
        return;
    }
    if (replaying_) {
        waiting_.emplace_back(request->number, request);
        return;
    }
    if (file) {
        files_.push_back(request);
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->limit = spec.limits.maxBytes;
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to http and https as well, so a server cannot send a fetch on to a file
    // address.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(spec.limits.maxRedirects));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(spec.limits.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(spec.limits.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(spec.limits.maxBytes));
    // Keeps curl from using signals for its timeouts, which is needed in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Kestrovan");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (spec.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size is given outright, so a body with zero bytes in it is sent whole. Curl keeps
        // the pointer from CURLOPT_POSTFIELDS without copying, so the body must stay unchanged
        // until the transfer ends; t->request keeps its owner alive.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(spec.postBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, spec.postBody.c_str());
        t->headers = curl_slist_append(nullptr, ("Content-Type: " + spec.contentType).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // On failure t still owns the handle and the headers and frees them on return;
    // request->transfer has not been set yet.
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        request->Finish(WebResult::ConnectionError, "the request could not be started", 0, {});
        return;
    }
    request->transfer = t.get();
    active_.push_back(std::move(t));
}

void WebSystem::Abort(WebRequest& request) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](auto& t) { return t->request.get() == &request; });
    if (it != active_.end()) {
        // Holds the Transfer past its removal from the list, so the easy handle is still valid
        // when it is taken out of the multi handle.
        auto owned = std::move(*it);
        active_.erase(it);
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), owned->easy);
        request.transfer = nullptr;
    }
    std::erase_if(files_, [&](auto& r) { return r.get() == &request; });
    std::erase_if(waiting_, [&](auto& w) { return w.second.get() == &request; });
    // Goes straight to Finish and not through Deliver: an abort comes from the game, not from
    // outside, so it is not noted on the tape.
    if (!request.isDone()) request.Finish(WebResult::ConnectionError, "aborted", 0, {});
}

void WebSystem::Answer(uint64_t number, WebResult result, std::string error, long code, std::vector<uint8_t> body) {
    answers_.push_back({number, result, std::move(error), code, std::move(body)});
}

InputEvent WebSystem::AnswerEvent(uint64_t number, WebResult result, const std::string& error, long code,
                                  const std::vector<uint8_t>& body) {
    // The error's length comes first, so the error may itself hold colons and the body any bytes.
    // "aborted" with the body "xy" becomes "7:abortedxy"; no error gives "0:" and then the body.
    std::string text = std::to_string(error.size()) + ":" + error;
    text.append(body.begin(), body.end());
    InputEvent e = InputEvent::Typed(InputEvent::Kind::WebAnswer, std::move(text));
    e.a = static_cast<int32_t>(number);
    // Packs result and code into one number: a result of value 3 with code 404 gives 3404, which
    // AnswerFrom splits by / 1000 and % 1000. The clamp keeps the code from spilling into the
    // result.
    e.b = static_cast<int32_t>(result) * 1000 + static_cast<int32_t>(std::clamp(code, 0L, 999L));
    return e;
}

void WebSystem::AnswerFrom(const InputEvent& e) {
    auto colon = e.text.find(':');
    std::size_t length = colon == std::string::npos ? 0 : std::strtoul(e.text.c_str(), nullptr, 10);
    // The length must fit in what follows the colon: "7:abo" claims 7 bytes but has 3, so it is
    // dropped. The colon test comes first, as the subtraction means nothing without one.
    if (colon == std::string::npos || length > e.text.size() - colon - 1) {
        Log::Warning("[Web] A recorded answer is damaged: request {} is left unanswered", e.a);
        return;
    }
    std::string error = e.text.substr(colon + 1, length);
    std::vector<uint8_t> body(e.text.begin() + static_cast<std::ptrdiff_t>(colon + 1 + length), e.text.end());
    Answer(static_cast<uint64_t>(e.a), static_cast<WebResult>(e.b / 1000), std::move(error), e.b % 1000, std::move(body));
}

void WebSystem::Deliver(WebRequest& request, WebResult result, std::string error, long code, std::vector<uint8_t> body) {
    // Noted before Finish, which takes the error and body by move and may turn a success into a
    // decoding error. The tape thus keeps the raw answer, and a replay decodes it anew.
    InputTap::Note(AnswerEvent(request.number, result, error, code, body));
    request.Finish(result, std::move(error), code, std::move(body));
}

void WebSystem::Poll() {
    if (replaying_) {
        // The list is taken out before the loop, so an answer added while requests finish waits
        // for the next poll instead of disturbing the iteration.
        auto answers = std::move(answers_);
        answers_.clear();
        for (Recorded& a : answers) {
            auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](auto& w) { return w.first == a.number; });
            if (it == waiting_.end()) {
                Log::Warning("[Web] The recording answers request {}, which this replay did not make", a.number);
                continue;
            }
            auto request = std::move(it->second);
            waiting_.erase(it);
            // Calls Finish directly, so a replayed answer is not noted on the tap again.
            request->Finish(a.result, std::move(a.error), a.code, std::move(a.body));
        }
        return;
    }
    auto files = std::move(files_);
    files_.clear();
    for (auto& request : files) {
        std::filesystem::path path(request->spec().url.substr(7));
        // Never waits on a FIFO, and says why a file cannot be read rather than handing on no bytes.
        FileResult read = ReadRegularFile(path, request->spec().limits.maxBytes);
        if (read.status == FileStatus::TooLarge) {
            Deliver(*request, WebResult::ConnectionError, "larger than the limit", 0, {});
        } else if (!read.ok()) {
            Deliver(*request, WebResult::ConnectionError, "cannot read " + path.string() + ": " + read.error, 0, {});
        } else {
            Deliver(*request, WebResult::Success, {}, 200, std::vector<uint8_t>(read.bytes.begin(), read.bytes.end()));
        }
    }
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is read out of msg before Complete runs, because removing the handle there
        // makes msg invalid.
        Complete(*t, msg->data.result);
    }
}

void WebSystem::Complete(Transfer& t, int curlCode) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    // Shares ownership of the request, which must outlive t: t is destroyed below, before Deliver
    // uses it.
    auto request = t.request;
    auto body = std::move(t.body);
    std::string error;
    WebResult result = WebResult::Success;
    // Tested ahead of the general failure, since a stop by Transfer::Write reaches here as a plain
    // write error.
    if (t.tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        result = WebResult::ConnectionError;
        error = "larger than the limit of " + std::to_string(request->spec().limits.maxBytes) + " bytes";
        body.clear();
    } else if (curlCode != CURLE_OK) {
        result = WebResult::ConnectionError;
        error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        // A broken transfer hands on no partial body, whereas an HTTP error such as 404 keeps the
        // page the server sent.
        body.clear();
    } else if (code >= 400) {
        result = WebResult::ProtocolError;
        error = "HTTP " + std::to_string(code);
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    request->transfer = nullptr;
    std::erase_if(active_, [&](auto& p) { return p.get() == &t; });  // t is gone from here on
    Deliver(*request, result, std::move(error), code, std::move(body));
}

// ---- the platform API ----

const char* WebResultName(WebResult result) {
    switch (result) {
        case WebResult::InProgress: return "InProgress";
        case WebResult::Success: return "Success";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::ProtocolError: return "ProtocolError";
        case WebResult::DataProcessingError: return "DataProcessingError";
    }
    return "?";
}

namespace {
WebRequest::Spec MakeSpec(std::string url, WebLimits limits, WebDecode decode, AudioType type = AudioType::Unknown) {
    WebRequest::Spec spec;
    spec.url = std::move(url);
    spec.limits = limits;
    spec.decode = decode;
    spec.audioType = type;
    return spec;
}

// The request may already be finished on return, as when Start refuses its address.
WebRequestPtr Launch(WebRequest::Spec spec) {
    auto request = std::make_shared<WebRequest>(std::move(spec));
    WebSystem::Of(Engine::Current()).Start(request);
    return request;
}
}  // namespace

WebRequestPtr WebRequest::Get(std::string url, WebLimits limits) {
    return Launch(MakeSpec(std::move(url), limits, WebDecode::Bytes));
}
WebRequestPtr WebRequest::GetTexture(std::string url, WebLimits limits) {
    return Launch(MakeSpec(std::move(url), limits, WebDecode::Texture));
}
WebRequestPtr WebRequest::GetAudioClip(std::string url, AudioType type, WebLimits limits) {
    return Launch(MakeSpec(std::move(url), limits, WebDecode::Audio, type));
}
WebRequestPtr WebRequest::Post(std::string url, std::string body, std::string contentType, WebLimits limits) {
    WebRequest::Spec spec = MakeSpec(std::move(url), limits, WebDecode::Bytes);
    spec.post = true;
    spec.postBody = std::move(body);
    spec.contentType = std::move(contentType);
    return Launch(std::move(spec));
}

WebRequest::~WebRequest() = default;

void WebRequest::Abort() {
    // Does nothing for a finished request, or once the engine that owns the WebSystem is gone.
    if (!isDone() && Engine::Exists()) WebSystem::Of(Engine::Current()).Abort(*this);
}

// Decodes only a successful answer, and can still turn it into DataProcessingError. The raw bytes
// stay in data_ either way, and result_ is set last, once the data, decoded object and error are
// in place.
void WebRequest::Finish(WebResult result, std::string error, long code, std::vector<uint8_t> data) {
    responseCode_ = code;
    data_ = std::move(data);
    if (result == WebResult::Success && spec_.decode == WebDecode::Texture) {
        auto texture = std::make_shared<Texture2D>(2, 2);
        texture->name = ClipName(url_);
        if (texture->LoadImage(data_)) texture_ = std::move(texture);
        else {
            result = WebResult::DataProcessingError;
            error = "not a PNG or JPEG picture";
        }
    } else if (result == WebResult::Success && spec_.decode == WebDecode::Audio) {
        clip_ = AudioClip::Decode(data_, ClipName(url_), spec_.audioType);
        if (!clip_) {
            result = WebResult::DataProcessingError;
            error = "not a sound the game can decode";
        }
    }
    if (result != WebResult::Success)
        Log::Warning("[Web] {} failed: {}", url_.empty() ? std::string("A request with no address") : url_, error);
    error_ = std::move(error);
    result_ = result;
}

}  // namespace kv
