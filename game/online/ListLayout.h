#pragma once
// Stacks its active children top-down, `spacing` canvas units apart, in one or more columns: the
// lobby's room rows and the room's player rows.
#include "platform/engine.h"

namespace kv {

class ListLayout : public Component {
public:
    float spacing = 90.0f;  ///< canvas units from one row's centre to the next
    float top = -50.0f;     ///< canvas units: the first row's centre below the top edge
    int columns = 1;             ///< rows fill across first, then down
    float columnSpacing = 0.0f;  ///< canvas units between two columns' centres

    void LateUpdate() override;
};

}  // namespace kv
