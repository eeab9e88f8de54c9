/*
 * Gives the device a lasting random identifier, and offers an MD5 helper. The identifier is made
 * or read on first use and cached in AdsState, so it stays the same for the run even when it could
 * not be kept on disk.
 */
#include "services/ads/AdsState.h"

#include "platform/files.h"

#include <openssl/evp.h>

#include <filesystem>
#include <random>
#include <regex>

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string NewUuid() {
    std::random_device device;
    std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t hi = gen(), lo = gen();
    // For example, a high half of 0123456789abcdef becomes 0123456789ab4def and prints as
    // 01234567-89ab-4def.
    hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xffff, hi & 0xffff, lo >> 48,
                       lo & 0xffffffffffffULL);
}

// Capitals and a line ending (an editor's CRLF) are read as they are: the identifier is the player's.
bool IsUuid(const std::string& s) {
    // Checks the shape only: an identifier of another version or variant is kept too.
    static const std::regex pattern(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(s, pattern);
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Blank or empty text gives an empty string, which IsUuid then rejects.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing file or one without an identifier gets a new one written. A file that exists but
// cannot be read is left alone.
std::string LoadOrMake() {
    const std::string& data = Application::persistentDataPath();
    if (data.empty()) return NewUuid();
    fs::path file = fs::path(data) / "device-id";
    FileResult read = ReadRegularFile(file, 4096);
    if (read.ok()) {
        if (std::string id = Trimmed(read.bytes); IsUuid(id)) return id;
        Log::Warning("[Device] {} does not hold an identifier; a new one is made", file.string());
    } else if (read.status != FileStatus::Missing) {
        // It may hold the identifier still: never write over what could not be read.
        Log::Warning("[Device] {} {}; an identifier for this run only is used", file.string(), read.error);
        return NewUuid();
    }
    std::string id = NewUuid();
    if (FileResult written = WriteFileAtomically(file, id + "\n"); !written.ok())
        Log::Warning("[Device] Cannot keep the identifier in {}: {}", file.string(), written.error);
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
    // Even empty input has a digest of 16 bytes, so 32 digits come back; an empty result can only
    // mean failure.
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
