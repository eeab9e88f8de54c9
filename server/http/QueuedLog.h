#pragma once
// A log sink that any thread may write to and one thread drains: how the embedded server's
// lines, written on its HTTP threads, reach the game's log on the main thread.
#include "server/common/ServerLog.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kv::server {

class QueuedLog {
public:
    ServerLogSink Sink() {
        return [queue = queue_](ServerLogLevel level, const std::string& text) {
            std::lock_guard guard(queue->lock);
            queue->lines.emplace_back(level, text);
        };
    }
    /// Hands every waiting line to `out`, oldest first.
    template <class F>
    void Drain(F&& out) {
        std::vector<std::pair<ServerLogLevel, std::string>> lines;
        {
            std::lock_guard guard(queue_->lock);
            lines.swap(queue_->lines);
        }
        for (auto& [level, text] : lines) out(level, text);
    }

private:
    struct Queue {
        std::mutex lock;
        std::vector<std::pair<ServerLogLevel, std::string>> lines;
    };
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace kv::server
