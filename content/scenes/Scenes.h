/*
 * Declares the builders that fill a given scene, menu or play.
 */
#pragma once
#include "platform/engine.h"

namespace kv {

void BuildMenuScene(Scene& scene);
void BuildPlayScene(Scene& scene);

}  // namespace kv
