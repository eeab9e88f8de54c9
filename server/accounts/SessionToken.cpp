/*
 * Makes and checks signed session tokens, and generates the secret they are signed with. Signing
 * writes the claims as JSON, encodes them and appends a MAC over the prefix and the encoded claims
 * together. Verifying compares the MAC before it decodes anything, so the JSON parser sees only
 * text signed with the secret. The secret and the time come from the caller.
 */
#include "server/accounts/SessionToken.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <random>

namespace kv::server {

namespace {

constexpr std::string_view kPrefix = "v1.";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Bits gather at the low end of an accumulator and leave six at a time, without padding. The byte
// 0xFF gives 63, then its last two bits shifted up to 48: "_w".
std::string Base64Url(const unsigned char* data, std::size_t size) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 63];
        }
    }
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
    return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        // The length of 64 leaves out the array's closing zero, so a NUL in the text is not taken
        // for a digit.
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(at - kAlphabet);
        count += 6;
        // Bits short of a whole byte at the end are dropped: "_w" carries 12 bits and yields one
        // byte.
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string Mac(const std::string& secret, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    // The 32-byte digest becomes 43 characters.
    return Base64Url(digest, length);
}

}  // namespace

// The names must be valid UTF-8: dump throws on anything else.
std::string SignSessionToken(const std::string& secret, const SessionClaims& claims) {
    std::string payload =
        nlohmann::json{{"pid", claims.playerId}, {"name", claims.displayName}, {"exp", claims.expiresUnix}, {"gen", claims.generation}}.dump();
    std::string body = std::string(kPrefix) + Base64Url(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    return body + "." + Mac(secret, body);
}

std::optional<SessionClaims> VerifySessionToken(const std::string& secret, const std::string& token, int64_t nowUnix,
                                                std::string& why) {
    if (secret.size() < kMinAccountSecret) {
        why = "no account secret on this server";
        return std::nullopt;
    }
    if (token.empty()) {
        why = "no session token";
        return std::nullopt;
    }
    // The length is checked before any hashing, which bounds the work an oversized token can
    // cause.
    if (token.size() > kMaxSessionToken || token.rfind(kPrefix, 0) != 0) {
        why = "not a session token";
        return std::nullopt;
    }
    std::size_t dot = token.rfind('.');
    // The prefix has a dot of its own at index 2, so rfind always finds one. A last dot at 2 means
    // there is no signature part, and one at 3 means the claims are empty.
    if (dot <= kPrefix.size()) {
        why = "not a session token";
        return std::nullopt;
    }
    std::string body = token.substr(0, dot);
    std::string expected = Mac(secret, body);
    std::string given = token.substr(dot + 1);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a guess was right. It needs equal lengths, hence the size test before it.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
        why = "the signature does not match";
        return std::nullopt;
    }
    auto payload = FromBase64Url(std::string_view(body).substr(kPrefix.size()));
    // With exceptions off, bad JSON gives a discarded value; that and the null used for a failed
    // decode both fail is_object below.
    auto j = payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.contains("pid") || !j["pid"].is_string() || !j.contains("name") ||
        !j["name"].is_string() || !j.contains("exp") || !j["exp"].is_number_integer()) {
        why = "the claims are malformed";
        return std::nullopt;
    }
    SessionClaims claims{j["pid"].get<std::string>(), j["name"].get<std::string>(), j["exp"].get<int64_t>(), 0};
    if (auto gen = j.find("gen"); gen != j.end()) {
        if (!gen->is_number_integer()) {
            why = "the claims are malformed";
            return std::nullopt;
        }
        claims.generation = gen->get<int64_t>();
    }
    // The expiry second itself is already too late: a token expiring at 1000 is refused at 1000.
    if (claims.expiresUnix <= nowUnix) {
        why = "the session has expired";
        return std::nullopt;
    }
    return claims;
}

std::string NewAccountSecret() {
    unsigned char bytes[32];
    // RAND_bytes reports success with 1 alone; other results leave the bytes unusable.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;  // the system's generator through another door
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace kv::server
