#pragma once
// An eyeball that glances: every 1 to 3 s it picks a sideways target within ±0.05 of its local
// origin and eases its local x toward it, frame by frame.
#include "platform/engine.h"

namespace kv {

class BolaMata final : public Component {
public:
    float randomSpeed = 0.0f;   ///< per second: the share of the remaining distance covered
    float randomTarget = 0.0f;  ///< local x
    float moveTimer = 0.0f;     ///< seconds until the next target

    void Start() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    void NewTarget();

    static constexpr auto inspected = InspectList(
        InspectField("randomSpeed", &BolaMata::randomSpeed),
        InspectField("randomTarget", &BolaMata::randomTarget),
        InspectField("moveTimer", &BolaMata::moveTimer));
};

}  // namespace kv
