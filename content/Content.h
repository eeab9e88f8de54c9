#pragma once
// The authored game: registers the scene builders ("Menu", "Play"), the templates and the
// resource folders with the running engine. Call once, after the engine exists.
namespace kv {

void RegisterContent();

}  // namespace kv
