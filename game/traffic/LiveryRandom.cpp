/*
 * Loads the candidate textures when the component starts, picks one and sets it on the renderer's
 * own material, so other buses keep theirs. Without textures or a renderer the bus keeps its look.
 */
#include "game/traffic/LiveryRandom.h"

#include "platform/rendering.h"

namespace kv {

void LiveryRandom::Start() {
    rendererComponent = GetComponent<Renderer>();
    textureList = Resources::LoadAll<Texture2D>("LiveryBus");
    if (textureList.empty()) {
        Log::Error("No textures found in the list.");
        return;
    }
    if (!rendererComponent) return;
    // The integer range excludes its upper bound, so the index stays valid; the empty check above
    // must come first.
    const auto& picked = textureList[static_cast<std::size_t>(Random::Range(0, static_cast<int>(textureList.size())))];
    // Shared read-only with every bus that draws it; no renderer writes into its pixels.
    if (Material* own = rendererComponent->material()) own->SetMainTexture(std::const_pointer_cast<Texture2D>(picked));
}

void LiveryRandom::Inspect(Inspector& in) {
    in.Field("textures", static_cast<int>(textureList.size()));
    InspectFields(in, *this, inspected);
    if (rendererComponent)
        if (auto material = rendererComponent->sharedMaterial(); material && material->mainTexture())
            in.Field("livery", material->mainTexture()->name);
}

}  // namespace kv
