/*
 * Creates the null backend up front, so backend() has a fallback from construction on.
 */
#include "engine/render/RenderBackend.h"
#include "engine/render/null/NullRenderBackend.h"

namespace kv {

RenderHost::RenderHost() : null_(std::make_unique<NullRenderBackend>()) {}
RenderHost::~RenderHost() = default;

}  // namespace kv
