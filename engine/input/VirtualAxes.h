#pragma once
// The joystick axes the on-foot controls read: "HorizontalJoystick" and "VerticalJoystick" (the
// walk stick), "Camera X" and "Camera Y" (the camera stick), each -1..1 (x right, y up). What
// the on-screen sticks write adds to the desktop's own sources: W/A/S/D and a controller's left
// stick walk, its right stick and the mouse moved with the right button held turn the camera.
#include "engine/core/Engine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class VirtualAxes final : public EngineService {
public:
    static VirtualAxes& Of(Engine& engine) { return engine.Service<VirtualAxes>(); }

    /// What `source` (a stick) gives `axis` now, clamped to -1..1; it stays until set again.
    void Set(const void* source, std::string_view axis, float value);
    /// Everything `source` gave goes back to 0.
    void Clear(const void* source);
    /// The sum of every source of `axis`, clamped to -1..1; nothing for a name that is not a
    /// joystick axis.
    std::optional<float> Read(std::string_view axis) const;

private:
    struct Entry {
        const void* source;
        std::string axis;
        float value;
    };
    std::vector<Entry> entries_;
};

}  // namespace kv
