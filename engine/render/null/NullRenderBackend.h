#pragma once
// The headless backend: every rendering state stays in the platform objects (the frame's debug
// lines too, in DebugLines::Current) and nothing is drawn.
// No window, no GL. Resize still changes the Screen, so layouts can be checked at any size.
// World texts stay in their components: WorldTextGeometry builds what a camera would draw of
// them headless as well, for tests and the console.
#include "engine/render/RenderBackend.h"

namespace kv {

class NullRenderBackend final : public RenderBackend {
public:
    bool drawsPixels() const override { return false; }
    bool RequestCapture(std::string& error) override;
    std::shared_ptr<Texture2D> TakeCapture() override { return nullptr; }
    bool Resize(int width, int height, std::string& error) override;
};

}  // namespace kv
