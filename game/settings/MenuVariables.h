#pragma once
// The designer's graphics defaults, as authored on the settings screen's template.
namespace kv {

/// Anti-aliasing as the designer picks it: an index, not a sample count.
enum class AntiAliasLevelEnum { off = 0, x2 = 1, x4 = 2, x8 = 3 };

struct MenuVariables {
    int Qualitylevel = 3;      ///< index into the engine's quality levels
    int FPSTarget = 30;        ///< frames per second
    int ShadowResolution = 1;  ///< 0 low, 1 medium, 2 high, 3 very high
    int AntiAliaslevel = static_cast<int>(AntiAliasLevelEnum::x2);  ///< AntiAliasLevelEnum index 0..3
};

}  // namespace kv
