#pragma once
// The OpenGL 3.3 core backend, drawing into an SdlWindow each frame (EndFrame):
//  - a shadow map of the sun, its side set by QualitySettings::shadowMapSize();
//  - every enabled camera in depth order, into the window or its RenderTexture, clearing to its
//    background colour and drawing the renderers whose layer is in its culling mask and whose box
//    is in its view (the shadow map likewise skips casters outside the sun's volume): lit and
//    textured under the sun, the ambient light and the eight point and spot lights nearest the camera
//    (engine/render/gl/GlLights); cameras clearing to the skybox use the sky colour; "_EMISSION" adds
//    "_EmissionColor"; "_MudAmount" blends "_MudTex" or "_MudColor" over the surface;
//    transparent materials last, far to near, blended; invertCulling swaps the faces culled;
//  - particles as camera-facing additive quads;
//  - the debug lines of the frame (DebugLines) over what the screen cameras drew;
//  - the interface over everything, from UiGeometry;
//  - a copy of the frame when one was asked for; then the buffers are swapped.
#include "engine/render/RenderBackend.h"

#include "platform/math.h"

#include <memory>
#include <optional>
#include <utility>

namespace kv {

class SdlWindow;
struct GlState;

class GlRenderBackend final : public RenderBackend {
public:
    /// The window's GL context must be current. Check ok() before use.
    explicit GlRenderBackend(SdlWindow& window);
    ~GlRenderBackend() override;

    bool ok() const;
    bool drawsPixels() const override { return true; }
    bool RequestCapture(std::string& error) override;
    std::shared_ptr<Texture2D> TakeCapture() override;
    bool Resize(int width, int height, std::string& error) override;

    /// Draws and presents one frame.
    void EndFrame() override;

    /// Seconds the last frame spent drawing, the buffer swap included.
    double lastDrawSeconds() const;
    /// Draw calls (meshes' sub-meshes, shadow casters, particles, interface batches) of the last frame.
    int lastDrawCalls() const;
    /// Draws the main camera's view from this eye instead of its own (a replay's free camera):
    /// only the picture changes, nothing in the world moves. nullopt gives the camera back.
    void SetFreeView(std::optional<std::pair<Vector3, Quaternion>> eye);

private:
    SdlWindow& window_;
    std::unique_ptr<GlState> gl_;
};

}  // namespace kv
