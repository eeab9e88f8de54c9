#pragma once
// The graphics settings as the engine takes them: what is applied, stored and read back.
namespace kv {

struct MenuVariablesSimple {
    int Qualitylevel = 0;      ///< index into the engine's quality levels
    int FPSTarget = 0;         ///< frames per second
    int ShadowResolution = 0;  ///< 0 low, 1 medium, 2 high, 3 very high
    int AntiAliaslevel = 0;    ///< samples per pixel: 0, 2, 4 or 8
};

}  // namespace kv
