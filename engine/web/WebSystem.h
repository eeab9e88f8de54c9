#pragma once
// The web backend: libcurl's multi interface, driven once per frame at the start of the frame
// (docs/FrameOrder.md, step 2) without waiting: curl_multi_perform moves every transfer as far
// as its sockets allow and returns. Finished transfers are decoded and handed to their requests
// on the main thread. "file://" addresses are read from disk by the same poll.
#include "engine/core/Engine.h"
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

private:
    struct Transfer;
    void Complete(Transfer& t, int curlCode);
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> active_;
    std::vector<std::shared_ptr<WebRequest>> files_;  // file:// reads, answered at the next poll
};

}  // namespace kv
