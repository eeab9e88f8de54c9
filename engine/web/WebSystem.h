#pragma once
// The web backend: libcurl's multi interface, driven once per frame at the start of the frame
// (docs/FrameOrder.md, step 2) without waiting: curl_multi_perform moves every transfer as far
// as its sockets allow and returns. Finished transfers are decoded and handed to their requests
// on the main thread. "file://" addresses are read from disk by the same poll.
#include "engine/core/Engine.h"
#include "engine/input/InputTap.h"
#include "platform/web.h"

#include <memory>
#include <vector>

namespace kv {

class WebSystem final : public EngineService, public EngineSystem {
public:
    WebSystem();
    ~WebSystem() override;

    static WebSystem& Of(Engine& engine) { return engine.Service<WebSystem>(); }

    void Start(const std::shared_ptr<WebRequest>& request);
    void Abort(WebRequest& request);
    /// Moves every transfer on; the frame's one call.
    void Poll();
    void BeginFrame() override { Poll(); }
    int activeCount() const { return static_cast<int>(active_.size()); }

    /// A replay answers every request from its recording, by the order they were made: none
    /// goes out, and each gets the answer it got then, on the same frame.
    void SetReplaying(bool replaying) { replaying_ = replaying; }
    /// The recorded answer to request number `number`, handed over at this frame's poll.
    void Answer(uint64_t number, WebResult result, std::string error, long code, std::vector<uint8_t> body);

    /// How an answer is kept: one tape event, and back.
    static InputEvent AnswerEvent(uint64_t number, WebResult result, const std::string& error, long code,
                                  const std::vector<uint8_t>& body);
    void AnswerFrom(const InputEvent& e);

private:
    struct Transfer;
    void Complete(Transfer& t, int curlCode);
    /// Finishes a request, telling the tap what the outside answered.
    void Deliver(WebRequest& request, WebResult result, std::string error, long code, std::vector<uint8_t> body);
    struct Recorded {
        uint64_t number;
        WebResult result;
        std::string error;
        long code;
        std::vector<uint8_t> body;
    };
    bool replaying_ = false;
    uint64_t started_ = 0;
    std::vector<std::pair<uint64_t, std::shared_ptr<WebRequest>>> waiting_;  // a replay's unanswered requests
    std::vector<Recorded> answers_;                                          // a replay's answers of this frame
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> active_;
    std::vector<std::shared_ptr<WebRequest>> files_;  // file:// reads, answered at the next poll
};

}  // namespace kv
