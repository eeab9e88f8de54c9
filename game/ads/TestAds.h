#pragma once
// Developer aid: logs this device's test-device identifier for the advertising service.
#include "platform/engine.h"

#include <string>

namespace kv {

class TestAds : public Component {
public:
    std::string testDeviceId;  ///< MD5 of the device identifier, 32 lower-case hex digits

    void Start() override;
    void Inspect(Inspector& inspector) override;
};

}  // namespace kv
