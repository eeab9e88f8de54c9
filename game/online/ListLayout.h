#pragma once
// Stacks its active children top-down, `spacing` canvas units apart: the lobby's room rows and
// the room's player rows.
#include "platform/engine.h"

namespace kv {

class ListLayout : public Component {
public:
    float spacing = 90.0f;  ///< canvas units from one row's centre to the next
    float top = -50.0f;     ///< canvas units: the first row's centre below the top edge

    void LateUpdate() override;
};

}  // namespace kv
