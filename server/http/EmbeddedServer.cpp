/*
 * Runs the HTTP service inside the game on loopback, whatever the loaded settings say, and leaves
 * its address in endpoint.json beside the settings file for other processes to read back.
 */
#include "server/http/EmbeddedServer.h"

#include "platform/files.h"

#include <unistd.h>

#include <fstream>

namespace kv::server {

namespace fs = std::filesystem;

namespace {

// Written aside and renamed, so a reader does not catch a half-written address.
void RecordEndpoint(const fs::path& settingsFile, const std::string& url) {
    fs::path file = settingsFile.parent_path() / "endpoint.json";
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << nlohmann::json{{"url", url}}.dump() << "\n";
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
}

}  // namespace

std::unique_ptr<HttpService> StartEmbeddedServer(const fs::path& dataDir, ServerLogSink log) {
    ServerSettings settings;
    fs::path file = dataDir / "server" / "server.json";
    if (!ServerSettings::Load(file, settings, log)) return nullptr;
    // Loopback only and a free port, whatever the file says: the embedded server is this machine's.
    settings.httpBind = "127.0.0.1";
    // Port 0 lets the system choose; baseUrl() knows the real one after Start, which is why
    // recording comes last. A publicUrl would take the place of that address, so it is cleared.
    settings.httpPort = 0;
    settings.publicUrl.clear();
    auto service = std::make_unique<HttpService>(log);
    if (!service->Start(settings)) return nullptr;
    RecordEndpoint(file, service->baseUrl());
    return service;
}

std::string RecordedEndpoint(const fs::path& settingsFile) {
    FileResult read = ReadRegularFile(settingsFile.parent_path() / "endpoint.json", 4096);
    if (!read.ok()) return {};
    // Parses without throwing: damaged text is no object and gives an empty address.
    auto j = nlohmann::json::parse(read.bytes, nullptr, false);
    if (j.is_object() && j.contains("url") && j["url"].is_string()) return j["url"].get<std::string>();
    return {};
}

}  // namespace kv::server
