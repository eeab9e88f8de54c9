#pragma once
// Gives a bus a livery picked at random from the "LiveryBus" textures, once: a pooled bus keeps
// it across its outings.
#include "platform/engine.h"

#include <memory>
#include <vector>

namespace kv {

class Renderer;
class Texture2D;

class LiveryRandom : public Component {
public:
    std::vector<std::shared_ptr<const Texture2D>> textureList;  ///< the liveries to pick from
    Ref<Renderer> rendererComponent;  ///< the body painted; the object's own renderer

    void Start() override;
    void Inspect(Inspector& inspector) override;

    static constexpr auto inspected = InspectList(
        InspectField("rendererComponent", &LiveryRandom::rendererComponent));
};

}  // namespace kv
