/*
 * Plays one horn clip at a time on a single source and offers the button operations and clip names
 * to the inspector.
 */
#include "game/horns/Telolet.h"

namespace kv {

void Telolet::Horn(const AudioClipPtr& clip) {
    if (!audioSource || !clip) return;
    // A one-shot is layered over what already sounds, so quick presses would overlap without this
    // stop.
    audioSource->Stop();
    audioSource->PlayOneShot(clip, 1.0f);
}

void Telolet::Inspect(Inspector& inspector) {
    InspectFields(inspector, *this, inspected);
    inspector.BeginList("clips");
    // An unset clip is listed with an empty name, so the third entry is still Telolet3.
    for (const auto* c : {&Telolet1, &Telolet2, &Telolet3, &Telolet4, &Telolet5, &Telolet6, &Telolet7, &Telolet8,
                          &Telolet9, &Telolet10})
        inspector.Field("", *c ? (*c)->name() : std::string());
    inspector.EndList();
    inspector.Bind("HornTelolet1", this, &Telolet::HornTelolet1);
    inspector.Bind("HornTelolet2", this, &Telolet::HornTelolet2);
    inspector.Bind("HornTelolet3", this, &Telolet::HornTelolet3);
    inspector.Bind("HornTelolet4", this, &Telolet::HornTelolet4);
    inspector.Bind("HornTelolet5", this, &Telolet::HornTelolet5);
    inspector.Bind("HornTelolet6", this, &Telolet::HornTelolet6);
}

}  // namespace kv
