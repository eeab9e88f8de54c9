#pragma once
// The session token the account service hands out at login and every room server checks on
// connect: the player's account id and display name, and when it stops being valid, signed with
// HMAC-SHA256 by a secret that every server of one game shares (a setting, never logged). A room
// server needs no database to trust a name: the signature says the account service issued it.
//
//   "v1." base64url(JSON claims) "." base64url(HMAC-SHA256(secret, "v1." base64url(claims)))
#include <cstdint>
#include <optional>
#include <string>

namespace kv::server {

struct SessionClaims {
    std::string playerId;     ///< the account's identifier
    std::string displayName;  ///< the name the rooms show; empty until one is registered
    int64_t expiresUnix = 0;  ///< seconds since 1970 after which the token is refused
    /// The account's ticket generation when it was signed: a rename or an unlink moves the
    /// account on, and older tickets stop counting (tickets from before generations carry 0).
    int64_t generation = 0;
};

/// Longest token a reader looks at, in bytes.
inline constexpr std::size_t kMaxSessionToken = 1024;
/// Shortest secret a server accepts, in characters.
inline constexpr std::size_t kMinAccountSecret = 32;

std::string SignSessionToken(const std::string& secret, const SessionClaims& claims);
/// The claims of a well-formed token signed with `secret` and not expired at `nowUnix`;
/// nullopt otherwise, with the reason in `why` (for the server's log, never the token itself).
std::optional<SessionClaims> VerifySessionToken(const std::string& secret, const std::string& token, int64_t nowUnix,
                                                std::string& why);
/// A new secret: 32 random bytes from the system's generator as 64 hex digits.
std::string NewAccountSecret();
/// Seconds since 1970, from the system clock.
int64_t UnixNow();

}  // namespace kv::server
