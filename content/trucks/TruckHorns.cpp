/*
 * Gives a truck one spatial horn source, shared by the TeloletManager on the root and the Telolet
 * on the horn object, and loads that player's clips.
 */
#include "content/trucks/TruckHorns.h"

#include "game/horns/Telolet.h"
#include "game/horns/TeloletManager.h"
#include "platform/audio.h"

namespace kv {

void AddTruckHorns(GameObject* root) {
    auto* horn = GameObject::Create("Horn", root->transform());
    horn->transform()->SetLocalPosition({0, 2.5f, 3.0f});
    auto* source = horn->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 1.0f;
    source->minDistance = 5.0f;
    if (auto mixer = AudioMixer::Find("MasterMixer")) source->SetOutput(mixer, mixer->FindGroup("FX"));
    root->AddComponent<TeloletManager>()->audioSource = source;

    auto* telolet = horn->AddComponent<Telolet>();
    telolet->audioSource = source;
    auto v3 = Resources::LoadAll<AudioClip>("V3");
    auto v4 = Resources::LoadAll<AudioClip>("V4");
    AudioClipPtr* slots[] = {&telolet->Telolet1, &telolet->Telolet2, &telolet->Telolet3,
                             &telolet->Telolet4, &telolet->Telolet5, &telolet->Telolet6};
    // V3 clips go in before V4 and the count runs across both sets: four in V3 leave two slots for
    // V4. Clips beyond the sixth are dropped, and spare slots keep their initial value.
    std::size_t slot = 0;
    for (const auto* set : {&v3, &v4})
        for (const auto& clip : *set)
            if (slot < std::size(slots)) *slots[slot++] = clip;
}

}  // namespace kv
