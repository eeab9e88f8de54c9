#pragma once
// Boots the engine headless: in-memory preferences, a deterministic 60 fps clock, a fixed seed.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        Log::SetEcho(false);
        logCursor = Log::Capture().Next();
        EngineOptions options;
        options.seed = 1234;
        engine = std::make_unique<Engine>(std::move(options));
    }
    ~SceneFixture() override { engine.reset(); }

    /// True if a line containing `fragment` was logged since the fixture started.
    bool Logged(std::string_view fragment) const { return Log::Capture().Contains(fragment, logCursor); }

    std::unique_ptr<Engine> engine;
    std::size_t logCursor = 0;
};

}  // namespace kv::test
