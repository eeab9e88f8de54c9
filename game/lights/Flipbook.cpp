/*
 * Turns game time into an index in a list of textures and puts that texture on a material. Update
 * recomputes the index from the clock each frame, so no playback position is stored, and it
 * changes nothing while the material or the frames are missing. Derived classes supply both
 * through TakeMaterial and LoadFrames, and can use Every to repeat work such as RandomColour.
 */
#include "game/lights/Flipbook.h"

#include <cmath>

namespace kv {

int Flipbook::FrameAt(double t, float rate, int count) {
    // Keeps the remainder below from dividing by zero when no frames are loaded.
    if (count <= 0) return 0;
    // At rate 20, t = 1.27 gives 25.4 and so frame 25; with 8 frames that is index 1.
    auto frame = static_cast<long long>(std::floor(t * static_cast<double>(rate)));
    auto m = frame % count;
    // The remainder keeps the sign of the frame: -1 with 8 frames gives -1, which becomes 7.
    return static_cast<int>(m < 0 ? m + count : m);
}

void Flipbook::TakeMaterial(bool shared) {
    auto* renderer = GetComponent<Renderer>();
    if (!renderer || renderer->sharedMaterials().empty()) {
        material = nullptr;
        return;
    }
    if (!shared) renderer->material();  // makes the renderer's own copy, which then stands first
    material = renderer->sharedMaterials().front();
}

void Flipbook::LoadFrames(std::string_view folder) { loadedTextures = Resources::LoadAll<Texture2D>(folder); }

void Flipbook::LoadFramesOrWarn(std::string_view folder) {
    LoadFrames(folder);
    if (loadedTextures.empty()) Log::Warning("⚠️ Tidak ada texture ditemukan di Resources/{}", folder);
}

void Flipbook::ShowFrame(int index) {
    if (!material || loadedTextures.empty()) return;
    const auto& frame = loadedTextures[static_cast<std::size_t>(index) % loadedTextures.size()];
    // The material only reads the frame; the shared asset stays as the loader made it.
    material->SetMainTexture(std::const_pointer_cast<Texture2D>(frame));
}

void Flipbook::ShowCurrentFrame() {
    ShowFrame(FrameAt(Time::timeAsDouble(), Timer, static_cast<int>(loadedTextures.size())));
}

void Flipbook::RandomColour() {
    if (!material) return;
    float r = Random::value(), g = Random::value(), b = Random::value();
    material->SetColor({r, g, b, 1.0f});
}

// Has no end of its own; it repeats until the coroutine is stopped.
Sequence Flipbook::Every(float seconds, std::function<void()> work) {
    while (true) {
        work();
        co_await Wait(seconds);
    }
}

void Flipbook::Update() { ShowCurrentFrame(); }

void Flipbook::Inspect(Inspector& in) {
    in.Field("material", material ? material->name : std::string());
    InspectFields(in, *this, inspected);
    in.Field("frames", static_cast<int>(loadedTextures.size()));
    auto shown = material ? material->mainTexture() : nullptr;
    in.Field("mainTexture", shown ? shown->name : std::string());
    if (material) in.Field("color", material->color());
}

}  // namespace kv
