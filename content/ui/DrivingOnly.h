#pragma once
// Controls that belong to driving but sit outside the driving panel (the camera buttons and their
// label, the hide button): shown exactly while the driving panel is, so that on foot they go
// with it.
#include "platform/engine.h"

#include <vector>

namespace kv::ui {

class DrivingOnly final : public Component {
public:
    Ref<GameObject> panel;                  ///< the driving panel they follow
    std::vector<Ref<GameObject>> controls;  ///< shown while it is

    void LateUpdate() override;
    void Inspect(Inspector& inspector) override;

private:
    int shown_ = -1;  // what they were last set to; -1: not yet
};

}  // namespace kv::ui
