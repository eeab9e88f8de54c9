#include "services/ads/AdsState.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string NewUuid() {
    std::random_device device;
    std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t hi = gen(), lo = gen();
    hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xffff, hi & 0xffff, lo >> 48,
                       lo & 0xffffffffffffULL);
}

bool IsUuid(const std::string& s) {
    static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return std::regex_match(s, pattern);
}

std::string LoadOrMake() {
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) return NewUuid();
    fs::path file = fs::path(data) / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && IsUuid(id)) return id;
        if (in) Log::Warning("[Device] {} does not hold an identifier; a new one is made", file.string());
    }
    std::string id = NewUuid();
    fs::path tmp = file;
    tmp += ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp);
        out << id << "\n";
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(tmp, file, ec);
    if (ec) Log::Warning("[Device] Cannot keep the identifier in {}: {}", file.string(), ec.message());
    return id;
}

}  // namespace

const std::string& Device::deviceUniqueIdentifier() {
    auto& state = AdsState::Get();
    if (state.deviceId.empty()) state.deviceId = LoadOrMake();
    return state.deviceId;
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        Log::Error("[Device] MD5 digest failed");
        return {};
    }
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

}  // namespace kv
