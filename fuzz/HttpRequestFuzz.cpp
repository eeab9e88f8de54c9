// libFuzzer target: the server's HTTP side, from the bytes a connection sends to the answers it
// gets: the request parser with its limits, the routes, the account calls, analytics and content
// paths, on a real service with its SQLite file in a temporary folder.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build/fuzz/bin/fuzz_http -max_total_time=600 fuzz/corpus/http
#include "server/http/HttpService.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

kv::server::HttpService& Service() {
    static kv::server::HttpService* service = [] {
        auto dir = std::filesystem::temp_directory_path() / ("kv-fuzz-http-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        kv::server::ServerLogSink quiet = [](kv::server::ServerLogLevel, const std::string&) {};
        kv::server::ServerSettings settings;
        if (!kv::server::ServerSettings::Load(dir / "server.json", settings, quiet)) std::abort();
        settings.httpPort = 0;
        settings.limits.accountBurst = 1e9;  // the limits are not what is being searched here
        settings.limits.eventsPerMinute = 1e9;
        auto* s = new kv::server::HttpService(quiet);
        if (!s->Start(settings)) std::abort();
        return s;
    }();
    return *service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Service().HandleBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
