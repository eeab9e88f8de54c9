#pragma once
// Boots the engine headless: in-memory preferences, a deterministic 60 fps clock, a fixed seed.
// The game's per-run values live in the engine, so each new engine starts them from defaults.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        Log::SetEcho(false);
        logCursor = Log::Capture().Next();
        StartEngine(nullptr);
    }
    ~SceneFixture() override {
        engine.reset();
    }

    /// Replaces the engine by a fresh one on `prefs` (in memory when null), as a new run would.
    /// `dataPath` gives the engine a persistent data folder (empty: none, as by default).
    void StartEngine(std::unique_ptr<PreferenceStore> prefs, std::string dataPath = {}) {
        engine.reset();
        EngineOptions options;
        options.seed = 1234;
        options.prefs = std::move(prefs);
        options.dataPath = std::move(dataPath);
        engine = std::make_unique<Engine>(std::move(options));
    }

    /// True if a line containing `fragment` was logged since the fixture started.
    bool Logged(std::string_view fragment) const { return Log::Capture().Contains(fragment, logCursor); }
    /// How many lines containing `fragment` were logged since the fixture started.
    int CountLogged(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : Log::Capture().Since(logCursor))
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Engine> engine;
    std::size_t logCursor = 0;
};

}  // namespace kv::test
