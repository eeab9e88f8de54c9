/*
 * Sits between the account calls and the storage behind them. It turns device ids into digests,
 * draws ids for new players and works out the look-alike keys of display names; the rest is handed
 * to ServerStorage unchanged.
 */
#include "server/accounts/AccountStore.h"

#include "server/accounts/DisplayNameRules.h"
#include "server/accounts/SessionToken.h"

#include <openssl/evp.h>

#include <cctype>

namespace kv::server {

namespace {

// Takes the first 16 characters of a fresh account secret, in upper case.
std::string NewPlayerId() {
    std::string id = NewAccountSecret().substr(0, 16);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

}  // namespace

// Gives the SHA-256 of the device id as 64 lowercase hex digits; a byte 0xAF adds "af". Login and
// unlink must both use it, and changing it would cut existing devices off from their accounts.
std::string AccountStore::DeviceKey(const std::string& deviceId) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(deviceId.data(), deviceId.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::unique_ptr<AccountStore> AccountStore::Open(const std::filesystem::path& path, std::string& error) {
    StorageOptions options;
    options.location = path.string();
    // The same function makes the keys in SetDisplayName, so both sides compare names alike.
    options.nameKeys = LookAlikeKeys;
    std::shared_ptr<ServerStorage> storage = OpenServerStorage(options, error);
    if (!storage) return nullptr;
    return std::make_unique<AccountStore>(std::move(storage));
}

std::optional<AccountRecord> AccountStore::LoginWithDevice(const std::string& deviceId, bool create) {
    // An id is drawn on every login, even when `create` is false.
    return storage_->LoginWithDevice(DeviceKey(deviceId), create, NewPlayerId());
}

std::optional<AccountRecord> AccountStore::Find(const std::string& playerId) const { return storage_->Find(playerId); }

NameChange AccountStore::SetDisplayName(const std::string& playerId, const std::string& name) {
    return storage_->SetDisplayName(playerId, name, LookAlikeKeys(name));
}

bool AccountStore::UnlinkDevice(const std::string& playerId, const std::string& deviceId) {
    return storage_->UnlinkDevice(playerId, DeviceKey(deviceId));
}

bool AccountStore::UpdateStatistics(const std::string& playerId, const std::vector<std::pair<std::string, int64_t>>& values) {
    return storage_->UpdateStatistics(playerId, values);
}

std::vector<std::pair<std::string, int64_t>> AccountStore::Statistics(const std::string& playerId) const {
    return storage_->Statistics(playerId);
}

int64_t AccountStore::AccountCount() const { return storage_->AccountCount(); }

}  // namespace kv::server
