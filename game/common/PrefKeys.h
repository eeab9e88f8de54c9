#pragma once
// Every key the game keeps in the PreferenceStore, by name. Per-truck and per-driver keys are
// a prefix followed by the decimal index with no separator: ("Livery", 12) gives "Livery12".
#include <string>
#include <string_view>

namespace kv::PrefKeys {

/// Unlocked marker: exactly 3 means owned, unlocked or done; any other value is locked.
inline constexpr int kUnlocked = 3;
/// A driver explicitly locked by the menu's first-run step.
inline constexpr int kLocked = 1;

inline std::string Indexed(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }
inline bool IsUnlocked(int value) { return value == kUnlocked; }

// Game mode and menu.
inline constexpr std::string_view GameType = "GameType";
inline constexpr std::string_view VehicleID = "VehicleID";
inline constexpr std::string_view Vehicle = "Vehicle";  ///< + truck
inline constexpr std::string_view CharacterID = "CharacterID";
inline constexpr std::string_view Character = "Character";  ///< + driver
inline constexpr std::string_view Controller = "Controller";

// Settings.
inline constexpr std::string_view FarClip = "farClip";
inline constexpr std::string_view Mirror = "mirror";
inline constexpr std::string_view QualityLevel = "Qualitylevel";
inline constexpr std::string_view FPSTarget = "FPSTarget";
inline constexpr std::string_view ShadowResolution = "ShadowResolution";
inline constexpr std::string_view AntiAliasLevel = "AntiAliaslevel";
inline constexpr std::string_view AntiAliasSlider = "antiAliasSlider";
inline constexpr std::string_view RenderScale = "RenderScale";
inline constexpr std::string_view Muted = "muted";
inline constexpr std::string_view MainVolume = "mainVolume";
inline constexpr std::string_view FxVolume = "fxVolume";
inline constexpr std::string_view MusicVolume = "musicVolume";

// Account and remote content.
inline constexpr std::string_view Username = "Username";
inline constexpr std::string_view UserID = "UserID";
inline constexpr std::string_view PromoNotifications = "promo_notifications";
inline constexpr std::string_view BannerVersion = "banner_version";
inline constexpr std::string_view BannerPath = "banner_path";
inline constexpr std::string_view BannerLink = "banner_link";

// Per-truck customisation (+ truck).
inline constexpr std::string_view Livery = "Livery";
inline constexpr std::string_view LiveryReady = "LiveryReady";
inline constexpr std::string_view RimsColor = "RimsColor";
inline constexpr std::string_view ModelRims = "ModelRims";
/// Body-mod variant state: "{0}_v{1}_{2}" (category, variant, truck); 3 = unlocked.
inline std::string ModVariant(std::string_view modKey, int index, int vehicle) {
    return std::string(modKey) + "_v" + std::to_string(index) + "_" + std::to_string(vehicle);
}
/// Body-mod selection: "{0}_Selected_{1}" (category, truck); -1 or absent = none.
inline std::string ModSelected(std::string_view modKey, int vehicle) {
    return std::string(modKey) + "_Selected_" + std::to_string(vehicle);
}

// Suspension (+ truck).
inline constexpr std::string_view SetupWheel = "SetupWheel";
inline constexpr std::string_view CamberFront = "CamberFront";
inline constexpr std::string_view CamberRear = "CamberRear";
inline constexpr std::string_view TravelFront = "TravelFront";
inline constexpr std::string_view TravelRear = "TravelRear";
inline constexpr std::string_view OffsetFront = "OffsetFront";
inline constexpr std::string_view OffsetRear = "OffsetRear";
/// Baseline local height ("_Y") and sideways position ("_X") of each wheel (+ truck).
inline constexpr std::string_view WheelNames[6] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR", "WheelRL2", "WheelRR2"};

}  // namespace kv::PrefKeys
