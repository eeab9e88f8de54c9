/*
 * Holds the quality presets and the single settings they are made of, stored in the current
 * engine's RenderState. SetQualityLevel() copies a preset over the single values, so a setter
 * called afterwards overrides its part and a later level change overwrites that again.
 * Out-of-range numbers are clamped or moved to a supported value, while an unknown level is
 * refused.
 */
#include "engine/render/RenderState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kv {

namespace {
struct Level {
    ShadowResolution shadows;
    int antiAliasing;
    float shadowDistance;
    int textureMipmapLimit;
    AnisotropicFiltering anisotropic;
};
// One row for each entry of names(), in the same order: the level indexes both, and its range is
// checked against names() alone.
constexpr Level kLevels[] = {
    {ShadowResolution::Low, 0, 40.0f, 1, AnisotropicFiltering::Disable},
    {ShadowResolution::Medium, 2, 60.0f, 0, AnisotropicFiltering::Enable},
    {ShadowResolution::High, 4, 80.0f, 0, AnisotropicFiltering::ForceEnable},
};
// Must stay ascending, as SetAntiAliasing() settles ties by the later entry.
constexpr int kSampleCounts[] = {0, 2, 4, 8};
constexpr int kMaxMipmapLimit = 3;
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Low", "Medium", "High"};
    return n;
}

int QualitySettings::GetQualityLevel() { return RenderState::Get().qualityLevel; }

// An invalid level changes nothing. Without applyExpensiveChanges the sample count stays as it
// was, so the level and the antialiasing in use can differ.
void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(names().size())) {
        Log::Warning("[QualitySettings] SetQualityLevel({}): the levels are 0 to {}; kept {}", level,
                     names().size() - 1, GetQualityLevel());
        return;
    }
    auto& s = RenderState::Get();
    s.qualityLevel = level;
    s.shadowResolution = kLevels[level].shadows;
    s.shadowDistance = kLevels[level].shadowDistance;
    s.textureMipmapLimit = kLevels[level].textureMipmapLimit;
    s.anisotropicFiltering = kLevels[level].anisotropic;
    // Changing the sample count rebuilds the framebuffers: only when asked to.
    if (applyExpensiveChanges) s.antiAliasing = kLevels[level].antiAliasing;
}

ShadowResolution QualitySettings::shadowResolution() { return RenderState::Get().shadowResolution; }
void QualitySettings::SetShadowResolution(ShadowResolution r) { RenderState::Get().shadowResolution = r; }
// Doubles with each step of the enum's value: 0 gives 512 and 2 gives 2048.
int QualitySettings::shadowMapSize() { return 512 << static_cast<int>(shadowResolution()); }
float QualitySettings::shadowDistance() { return RenderState::Get().shadowDistance; }
void QualitySettings::SetShadowDistance(float metres) { RenderState::Get().shadowDistance = std::max(0.0f, metres); }
int QualitySettings::antiAliasing() { return RenderState::Get().antiAliasing; }

// Picks the nearest supported count: 100 becomes 8, and a negative number becomes 0.
void QualitySettings::SetAntiAliasing(int samples) {
    int nearest = kSampleCounts[0];
    // With <= a tie goes to the higher count: 3 is as far from 2 as from 4 and becomes 4. The
    // 64-bit subtraction keeps extreme int values from overflowing.
    for (int count : kSampleCounts)
        if (std::abs(int64_t{count} - samples) <= std::abs(int64_t{nearest} - samples)) nearest = count;
    if (nearest != samples)
        Log::Warning("[QualitySettings] SetAntiAliasing({}): the counts are 0, 2, 4 and 8 samples; {} is used", samples,
                     nearest);
    RenderState::Get().antiAliasing = nearest;
}

int QualitySettings::globalTextureMipmapLimit() { return RenderState::Get().textureMipmapLimit; }
void QualitySettings::SetGlobalTextureMipmapLimit(int limit) {
    RenderState::Get().textureMipmapLimit = std::clamp(limit, 0, kMaxMipmapLimit);
}
AnisotropicFiltering QualitySettings::anisotropicFiltering() { return RenderState::Get().anisotropicFiltering; }
void QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering mode) { RenderState::Get().anisotropicFiltering = mode; }

int QualitySettings::vSyncCount() { return RenderState::Get().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { RenderState::Get().vSyncCount = std::clamp(count, 0, 4); }
int QualitySettings::targetFrameRate() { return RenderState::Get().targetFrameRate; }
// Zero and negative rates are all stored as -1, so readers have one value to test for.
void QualitySettings::SetTargetFrameRate(int fps) { RenderState::Get().targetFrameRate = fps <= 0 ? -1 : fps; }

}  // namespace kv
