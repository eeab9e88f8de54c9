/*
 * Lights one lamp at a time by switching a shader keyword on its material. Run keeps its position
 * in a local variable but the pattern index in the component, so enabling again resumes the same
 * pattern from its first step. SetEmission ignores an index without a usable lamp, so a pattern
 * may name lamps the bar lacks; that step still takes its time.
 */
#include "game/lights/MatrixLightController.h"

#include <algorithm>

namespace kv {

void MatrixLightController::SetEmission(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(lights.size())) return;
    const auto& lamp = lights[static_cast<std::size_t>(index)];
    Material* m = lamp ? lamp->material() : nullptr;
    if (!m) return;
    if (on) m->EnableKeyword("_EMISSION");
    else m->DisableKeyword("_EMISSION");
}

void MatrixLightController::TurnOnEmission(int index) { SetEmission(index, true); }
void MatrixLightController::TurnOffEmission(int index) { SetEmission(index, false); }

void MatrixLightController::OnEnable() { StartCoroutine(Run()); }

Sequence MatrixLightController::Run() {
    // Without a single step there is nothing to run (and nothing to wait on).
    if (std::all_of(patterns.begin(), patterns.end(), [](const auto& p) { return p.empty(); })) co_return;
    const int count = static_cast<int>(patterns.size());
    // Brings the stored index into range: with 4 patterns, 5 becomes 1 and -1 becomes 3.
    currentPatternIndex = ((currentPatternIndex % count) + count) % count;
    std::size_t position = 0;
    while (true) {
        // A loop, not a single test, so empty patterns are skipped too.
        while (position >= patterns[static_cast<std::size_t>(currentPatternIndex)].size()) {
            currentPatternIndex = (currentPatternIndex + 1) % count;
            position = 0;
        }
        const int lamp = patterns[static_cast<std::size_t>(currentPatternIndex)][position];
        TurnOnEmission(lamp - 1);
        co_await Wait(lightOnDuration);
        TurnOffEmission(lamp - 1);
        ++position;
    }
}

void MatrixLightController::Inspect(Inspector& in) {
    in.BeginList("lights");
    for (const auto& r : lights) in.Field("", r);
    in.EndList();
    InspectFields(in, *this, inspected);
    in.BeginList("lit");
    for (const auto& r : lights) {
        // Reads the shared list instead of calling material(), so inspecting makes no material
        // copies.
        const auto* m = r && !r->sharedMaterials().empty() ? r->sharedMaterials().front().get() : nullptr;
        in.Field("", m && m->IsKeywordEnabled("_EMISSION"));
    }
    in.EndList();
    in.Bind("TurnOnEmission", this, &MatrixLightController::TurnOnEmission);
    in.Bind("TurnOffEmission", this, &MatrixLightController::TurnOffEmission);
}

}  // namespace kv
