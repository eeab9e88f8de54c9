#pragma once
// A running-light bar: one lamp of `lights` lit at a time for `lightOnDuration`, stepping
// through four fixed patterns of lamp numbers (1-based) and round again. It runs whenever its
// object is active, starting at the beginning of the pattern it was in.
#include "platform/engine.h"
#include "platform/rendering.h"

#include <vector>

namespace kv {

class MatrixLightController final : public Component {
public:
    std::vector<Ref<Renderer>> lights;  ///< lamp number k is entry k - 1
    float lightOnDuration = 0.1f;       ///< seconds each step lasts
    std::vector<std::vector<int>> patterns{{1, 3, 5, 6, 8}, {2, 4, 5, 7, 9}, {1, 3, 5, 7, 9}, {2, 4, 5, 6, 8}};
    int currentPatternIndex = 0;

    /// "_EMISSION" on (off) on the own material of entry `index`; an index outside the list does nothing.
    void TurnOnEmission(int index);
    void TurnOffEmission(int index);

    void OnEnable() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence Run();
    void SetEmission(int index, bool on);

    static constexpr auto inspected = InspectList(
        InspectField("lightOnDuration", &MatrixLightController::lightOnDuration),
        InspectField("currentPatternIndex", &MatrixLightController::currentPatternIndex));
};

}  // namespace kv
