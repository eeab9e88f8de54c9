#pragma once
// Paints the shared in-world advertising material "ads" with the promotional picture, fetched
// once per run from its set address; the picture shipped as the texture "ads" stands in when it
// cannot be fetched.
#include "platform/engine.h"

namespace kv {

class AdsManager : public Component {
public:
    static inline const PerRun<bool> isInitialized{false};  ///< the picture was requested in this run
    static constexpr double kTimeoutSeconds = 15.0;

    /// The picture's address: the setting, or else the server's banner.
    static std::string PictureAddress();

    void Start() override;
    void Inspect(Inspector& inspector) override;

private:
    Sequence Paint();
};

}  // namespace kv
