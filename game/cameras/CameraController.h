#pragma once
// The driving camera rig. It holds the player's truck handed over by the spawner and the mode
// the player wants; the modes' camera movement lands with its own feature.
#include "platform/engine.h"

#include <optional>
#include <string_view>

namespace kv {

class CameraController : public Component {
public:
    /// The rig's views, in the order the camera button cycles them.
    enum class Mode { Driver = 0, Follow = 1, Orbit = 2, LookAt = 3, Free = 4, Cinematic = 5 };
    static constexpr int kModeCount = 6;

    Mode mode = Mode::Follow;  ///< mode wanted
    Ref<Transform> Player;     ///< the player's truck

    /// The mode's name as the player sees it.
    static std::string_view ModeName(Mode mode);
    /// The mode numbered 0 to 5; none for another number.
    static std::optional<Mode> ModeFromIndex(int index);

    void SetMode(Mode value) { mode = value; }
    /// By number, for the console: anything but 0 to 5 logs a warning and keeps the mode.
    void SetModeIndex(int index);

    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
