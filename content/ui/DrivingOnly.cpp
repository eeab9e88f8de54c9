#include "content/ui/DrivingOnly.h"

namespace kv::ui {

void DrivingOnly::LateUpdate() {
    const int now = panel && panel->activeSelf() ? 1 : 0;
    // Only on a change, so that whatever else shows or hides one of them keeps its say between.
    if (now == shown_) return;
    shown_ = now;
    for (const Ref<GameObject>& control : controls)
        if (control) control->SetActive(now == 1);
}

void DrivingOnly::Inspect(Inspector& inspector) { inspector.Field("driving", shown_ == 1); }

}  // namespace kv::ui
