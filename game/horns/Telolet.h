#pragma once
// A plain player of up to six fixed horn clips for buttons bound to it directly; not networked.
#include "platform/audio.h"
#include "platform/engine.h"

namespace kv {

class Telolet : public Component {
public:
    Ref<AudioSource> audioSource;
    // Only the first six have a button operation.
    AudioClipPtr Telolet1, Telolet2, Telolet3, Telolet4, Telolet5, Telolet6, Telolet7, Telolet8, Telolet9, Telolet10;

    void HornTelolet1() { Horn(Telolet1); }
    void HornTelolet2() { Horn(Telolet2); }
    void HornTelolet3() { Horn(Telolet3); }
    void HornTelolet4() { Horn(Telolet4); }
    void HornTelolet5() { Horn(Telolet5); }
    void HornTelolet6() { Horn(Telolet6); }

    void Inspect(Inspector& inspector) override;

private:
    void Horn(const AudioClipPtr& clip);

    static constexpr auto inspected = InspectList(
        InspectField("audioSource", &Telolet::audioSource));
};

}  // namespace kv
