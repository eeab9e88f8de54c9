#include "game/cameras/CameraController.h"

#include <array>

namespace kv {

namespace {
constexpr std::array<std::string_view, CameraController::kModeCount> kModeNames = {
    "Driver", "Follow", "Orbit", "LookAt", "Free", "Cinematic"};
}

std::string_view CameraController::ModeName(Mode value) {
    auto index = static_cast<std::size_t>(value);
    return index < kModeNames.size() ? kModeNames[index] : std::string_view("?");
}

std::optional<CameraController::Mode> CameraController::ModeFromIndex(int index) {
    if (index < 0 || index >= kModeCount) return std::nullopt;
    return static_cast<Mode>(index);
}

void CameraController::SetModeIndex(int index) {
    auto wanted = ModeFromIndex(index);
    if (!wanted) {
        Log::Warning("[CameraController] No camera mode {} (0 to 5); the mode stays {}", index, ModeName(mode));
        return;
    }
    SetMode(*wanted);
}

void CameraController::Inspect(Inspector& inspector) {
    inspector.Field("mode", ModeName(mode));
    inspector.Field("Player", Player);
    inspector.Bind("SetMode", this, &CameraController::SetModeIndex);
}

}  // namespace kv
