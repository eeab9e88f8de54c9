#pragma once
// A headless engine with a data folder, beside our own server on loopback (the same HTTP
// service the game embeds) and a second loopback server for the odd answers a real network
// gives; the remote service points at the first.
#include "platform/remote.h"
#include "server/http/HttpService.h"
#include "server/http/QueuedLog.h"
#include "tests/support/LoopbackHttp.h"
#include "tests/support/SceneFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

namespace kv::test {

class RemoteFixture : public SceneFixture {
protected:
    RemoteFixture() {
        root = std::filesystem::temp_directory_path() /
               ("kv-remote-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        data = root / "data";
        std::filesystem::create_directories(data);
        StartEngine(nullptr, data.string());
        odd.server.Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) { Odd(req, res); });
        odd.Start();
    }
    ~RemoteFixture() override {
        engine.reset();
        if (service) service->Stop();
        odd.Stop();
        std::filesystem::remove_all(root);
    }

    /// Starts our server with these remote values ("{base}" is its address, "{odd}" the other's).
    void Serve(nlohmann::json values) {
        server::ServerSettings settings;
        settings.httpPort = 0;
        settings.contentDir = root / "content";
        settings.database = root / "server.sqlite";
        settings.operatorToken = "operator-token-for-tests";
        for (auto& [k, v] : values.items())
            if (v.is_string()) {
                std::string text = v.get<std::string>();
                for (auto at = text.find("{odd}"); at != std::string::npos; at = text.find("{odd}"))
                    text.replace(at, 5, odd.Url(""));
                v = text;
            }
        settings.remoteConfig = std::move(values);
        if (service) service->Stop();
        service = std::make_unique<server::HttpService>(log.Sink());
        ASSERT_TRUE(service->Start(settings));
        RemoteSettings remote;
        remote.serverUrl = service->baseUrl();
        RemoteService::Configure(remote);
    }

    /// How often the odd server was asked for a path.
    int Hits(const std::string& path) {
        std::lock_guard guard(lock);
        return hits[path];
    }
    std::filesystem::path root, data;
    std::unique_ptr<server::HttpService> service;
    server::QueuedLog log;
    LoopbackHttp odd;

private:
    // /good-<anything>.mp3 and .png answer real bytes; corrupt, truncated, big and missing ones
    // answer what their names say.
    void Odd(const httplib::Request& req, httplib::Response& res);
    std::mutex lock;
    std::map<std::string, int> hits;
};

}  // namespace kv::test
