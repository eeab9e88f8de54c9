/*
 * Hashes the device identifier once at Start, then logs the digest and keeps it for the inspector.
 */
#include "game/ads/TestAds.h"

#include "platform/ads.h"

namespace kv {

void TestAds::Start() {
    testDeviceId = Md5Hex(Device::deviceUniqueIdentifier());
    Log::Info("[TestAds] Test device id: {}", testDeviceId);
}

void TestAds::Inspect(Inspector& inspector) { inspector.Field("testDeviceId", testDeviceId); }

}  // namespace kv
