#pragma once
// The base of the rig's six views. The rig calls SetViewConfig whenever it takes a new truck,
// Initialize when it starts, Enable and then Reset when the view is switched on, Update once a
// frame after all movement while the view runs, and Disable when it stops. `self` is the rig's
// transform; `target` is the truck, null until one is handed over.
#include "platform/engine.h"

namespace kv {

class VehicleView;

class CameraMode {
public:
    virtual ~CameraMode() = default;

    virtual void SetViewConfig(const VehicleView& view) { (void)view; }
    virtual void Initialize(Transform& self) { (void)self; }
    virtual void Enable(Transform& self, Transform* target) { (void)self, (void)target; }
    virtual void Reset(Transform& self, Transform* target) { (void)self, (void)target; }
    virtual void Update(Transform& self, Transform* target) { (void)self, (void)target; }
    virtual void Disable(Transform& self, Transform* target) { (void)self, (void)target; }

    /// The view's own state, for the console.
    virtual void Inspect(Inspector& inspector) { (void)inspector; }
};

/// Where the outside views aim: the truck's view centre when it has one, else the truck itself.
inline Transform* AimPoint(const Ref<Transform>& centerView, Transform* target) {
    return centerView ? centerView.get() : target;
}

}  // namespace kv
