#pragma once
// A real HTTP server on 127.0.0.1 for the download tests (cpp-httplib on its own thread, a free
// port), a listener that accepts connections and never answers, and a frame loop bounded by the
// wall clock for waiting on real sockets.
#include "engine/core/Engine.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kv::test {

class LoopbackHttp {
public:
    LoopbackHttp() = default;
    ~LoopbackHttp() { Stop(); }
    httplib::Server server;
    /// Call after adding the routes.
    void Start() {
        server.set_keep_alive_timeout(1);  // stopping waits for idle kept-alive connections
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!thread_.joinable()) return;
        server.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

private:
    int port_ = 0;
    std::thread thread_;
};

/// Listens on a free loopback port: the kernel completes every connection, nobody ever reads
/// or writes on it.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Runs frames until `done` holds or `seconds` of wall-clock time have gone; the bound only
/// stops a broken test, the check is on `done`. Returns the frames run.
inline int RunUntilReal(Engine& engine, const std::function<bool()>& done, double seconds = 30.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int frames = 0;
    while (!done() && std::chrono::steady_clock::now() < until) {
        engine.Tick();
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return frames;
}

}  // namespace kv::test
