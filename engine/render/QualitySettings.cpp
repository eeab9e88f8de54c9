/*
 * Reads and writes the quality values in the current engine's RenderState. SetQualityLevel copies
 * a row of kLevels into it, while the other setters change one value each and leave qualityLevel
 * as it is. Unknown levels and sample counts are refused with a warning; the other numeric
 * settings are clamped or normalised.
 */
#include "engine/render/RenderState.h"

namespace kv {

namespace {
struct Level {
    ShadowResolution shadows;
    int antiAliasing;
    float shadowDistance;
};
// Indexed by quality level, so the rows must match names() in count and order.
constexpr Level kLevels[] = {
    {ShadowResolution::Low, 0, 40.0f},
    {ShadowResolution::Medium, 2, 60.0f},
    {ShadowResolution::High, 4, 80.0f},
};
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Low", "Medium", "High"};
    return n;
}

int QualitySettings::GetQualityLevel() { return RenderState::Get().qualityLevel; }

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(names().size())) {
        Log::Warning("[QualitySettings] SetQualityLevel({}): the levels are 0 to {}; kept {}", level,
                     names().size() - 1, GetQualityLevel());
        return;
    }
    auto& s = RenderState::Get();
    s.qualityLevel = level;
    // SetQualityLevel(1, false) gives medium shadows up to 60 and keeps the sample count.
    s.shadowResolution = kLevels[level].shadows;
    s.shadowDistance = kLevels[level].shadowDistance;
    // Changing the sample count rebuilds the framebuffers: only when asked to.
    if (applyExpensiveChanges) s.antiAliasing = kLevels[level].antiAliasing;
}

ShadowResolution QualitySettings::shadowResolution() { return RenderState::Get().shadowResolution; }
void QualitySettings::SetShadowResolution(ShadowResolution r) { RenderState::Get().shadowResolution = r; }
// Each step of the enum's value doubles the size: 0 gives 512, 2 gives 2048.
int QualitySettings::shadowMapSize() { return 512 << static_cast<int>(shadowResolution()); }
float QualitySettings::shadowDistance() { return RenderState::Get().shadowDistance; }
void QualitySettings::SetShadowDistance(float metres) { RenderState::Get().shadowDistance = std::max(0.0f, metres); }
int QualitySettings::antiAliasing() { return RenderState::Get().antiAliasing; }

void QualitySettings::SetAntiAliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
        Log::Warning("[QualitySettings] SetAntiAliasing({}): use 0, 2, 4 or 8 samples; kept {}", samples,
                     antiAliasing());
        return;
    }
    RenderState::Get().antiAliasing = samples;
}

int QualitySettings::vSyncCount() { return RenderState::Get().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { RenderState::Get().vSyncCount = std::clamp(count, 0, 4); }
int QualitySettings::targetFrameRate() { return RenderState::Get().targetFrameRate; }
// Zero and negative rates are all stored as -1, so readers have a single value to test.
void QualitySettings::SetTargetFrameRate(int fps) { RenderState::Get().targetFrameRate = fps <= 0 ? -1 : fps; }

}  // namespace kv
