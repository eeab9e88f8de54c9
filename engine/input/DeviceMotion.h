#pragma once
// The device's motion sensor as the game reads it; devices (and tests) report into it.
#include "engine/core/Engine.h"
#include "platform/input.h"

namespace kv {

class DeviceMotion final : public EngineService {
public:
    static DeviceMotion& Of(Engine& engine) { return engine.Service<DeviceMotion>(); }
    Vector3 acceleration;
};

}  // namespace kv
