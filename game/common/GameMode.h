#pragma once
// The game mode: the PreferenceStore string "GameType", "Offline" or "Online". Every caller
// reads the store at the moment it decides; the comparison is exact and case-sensitive.
#include <string_view>

namespace kv {

enum class GameMode { Neither, Offline, Online };

inline constexpr std::string_view kOffline = "Offline";
inline constexpr std::string_view kOnline = "Online";

/// The two-way test's view of the store: Offline, Online, or Neither for any other value.
GameMode CurrentGameMode();
/// The offline-only test: true exactly when the store says "Offline".
bool IsOfflineMode();
/// The online-only test: true exactly when the store says "Online".
bool IsOnlineMode();
/// The traffic's defaulted test: anything but "Online" counts as offline, absence included.
bool IsOfflineForTraffic();

}  // namespace kv
