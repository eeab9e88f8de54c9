#pragma once
// What draws the scene and the interface each frame: the OpenGL backend in the desktop game, the
// null backend headless. It runs in EngineSystem::EndFrame. The console and the app reach the one
// in use through RenderHost.
#include "engine/core/Engine.h"

#include <memory>
#include <string>

namespace kv {

class Texture2D;

class RenderBackend : public EngineSystem {
public:
    SystemSlot slot() const override { return SystemSlot::Rendering; }
    /// Whether frames become pixels (false headless).
    virtual bool drawsPixels() const = 0;
    /// Keeps a copy of the next frame drawn, for TakeCapture. False, with the reason, if no frame
    /// will be drawn.
    virtual bool RequestCapture(std::string& error) = 0;
    /// The captured frame once drawn, then null again.
    virtual std::shared_ptr<Texture2D> TakeCapture() = 0;
    /// Sets the size of what is drawn (the window's client area) and the Screen's resolution.
    virtual bool Resize(int width, int height, std::string& error) = 0;
};

/// The engine's backend: the one the app attached, else a null one.
class RenderHost final : public EngineService {
public:
    RenderHost();
    ~RenderHost() override;
    static RenderHost& Of(Engine& engine) { return engine.Service<RenderHost>(); }

    RenderBackend& backend() { return attached_ ? *attached_ : *null_; }
    /// The backend stays owned by the caller; detach it before it goes.
    void Attach(RenderBackend* backend) { attached_ = backend; }

private:
    std::unique_ptr<RenderBackend> null_;
    RenderBackend* attached_ = nullptr;
};

}  // namespace kv
