// The frame loop while downloads run: the horn sounds and the banner from our own server on
// loopback, beside a request to a server that accepts and never answers. Reports the longest
// frame, which must stay a frame's work: the network is polled, never waited on.
#include "engine/core/Engine.h"
#include "platform/web.h"
#include "server/http/HttpService.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace kv {
namespace {

// Times engine frames while several web requests are in flight, to show whether one of them holds
// a frame up. SilentPort opens a loopback socket that listens but is never accepted from, so the
// system completes connections and no reply ever comes. The benchmark starts a content server,
// then in each iteration issues one request to the silent port and four to the server, and ticks
// the engine until all are done.
int SilentPort(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    // The address was bound with port 0, which lets the system choose a free port; getsockname
    // reads back which one it was.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

void BM_LongestFrameWhileDownloading(benchmark::State& state) {
    Log::SetEcho(false);
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("kv-bench-web-" + std::to_string(::getpid()));
    server::ServerSettings settings;
    settings.httpPort = 0;
    settings.contentDir = dir / "content";
    settings.database = dir / "server.sqlite";
    std::filesystem::create_directories(dir);
    server::HttpService service([](server::ServerLogLevel, const std::string&) {});
    if (!service.Start(settings)) {
        state.SkipWithError("the server did not start");
        return;
    }
    int silentFd = -1;
    std::string silent = "http://127.0.0.1:" + std::to_string(SilentPort(silentFd)) + "/never";
    Engine engine;
    double longest = 0.0, total = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        WebLimits never;
        // This limit is what ends the silent request, and with it the loop below, which waits for
        // every request to finish.
        never.timeoutSeconds = 0.5;
        std::vector<WebRequestPtr> requests = {WebRequest::Get(silent, never)};
        for (const char* f : {"TeloletViral1.mp3", "TeloletViral2.mp3", "TeloletViral3.mp3"})
            requests.push_back(WebRequest::GetAudioClip(service.baseUrl() + "/content/" + f, AudioType::MPEG));
        requests.push_back(WebRequest::GetTexture(service.baseUrl() + "/content/banner_1.png"));
        while (std::any_of(requests.begin(), requests.end(), [](auto& r) { return !r->isDone(); })) {
            auto start = std::chrono::steady_clock::now();
            engine.Tick();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
    }
    // The maximum over all frames of all iterations, so a single stalled frame shows here even
    // when the mean hides it.
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
    state.counters["frames"] = static_cast<double>(frames);
    ::close(silentFd);
    // The server is stopped before the folder with its database and content is deleted.
    service.Stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LongestFrameWhileDownloading)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv
