// The frame's systems run in their slots' order, whatever order they were made in, and a system
// added or removed by another's hook neither misses its turn nor runs twice.
#include "tests/support/SceneFixture.h"

#include <string>
#include <vector>

namespace kv::test {
namespace {

// Writes its name when a frame begins and "end " plus its name when it ends. The log is held by
// reference, so recorders given the same vector write one interleaved history. It does not
// register itself: the test hands its address to the engine and takes it out again.
struct Recorder final : EngineSystem {
    Recorder(std::string name, SystemSlot slot, std::vector<std::string>& log) : name(std::move(name)), at(slot), log(log) {}
    SystemSlot slot() const override { return at; }
    void BeginFrame() override {
        log.push_back(name);
        // The hook is emptied before it is called, so it acts on the first BeginFrame alone, and
        // the moved-out function lives until its call returns.
        if (onBegin) std::exchange(onBegin, nullptr)();
    }
    void EndFrame() override { log.push_back("end " + name); }

    std::string name;
    SystemSlot at;
    std::vector<std::string>& log;
    std::function<void()> onBegin;
};

class SystemOrder : public SceneFixture {
protected:
    std::vector<std::string> log;
};

TEST_F(SystemOrder, HooksRunInTheFrameOrderNotTheOrderOfFirstUse) {
    Recorder render("render", SystemSlot::Rendering, log), audio("audio", SystemSlot::Audio, log),
        keys("keys", SystemSlot::Keys, log), window("window", SystemSlot::Window, log),
        physics("physics", SystemSlot::Physics, log), net("net", SystemSlot::Network, log),
        touches("touches", SystemSlot::Touches, log), keys2("keys2", SystemSlot::Keys, log);
    // Added out of slot order on purpose. keys and keys2 share a slot, so between them the order
    // of adding decides.
    for (Recorder* r : {&render, &audio, &keys, &window, &physics, &net, &touches, &keys2}) engine->AddSystem(r);
    engine->Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"window", "touches", "keys", "keys2", "physics", "net", "audio", "render",
                                             "end window", "end touches", "end keys", "end keys2", "end physics",
                                             "end net", "end audio", "end render"}));
    // The engine holds the addresses of these locals, so they leave it before the scope ends.
    for (Recorder* r : {&render, &audio, &keys, &window, &physics, &net, &touches, &keys2}) engine->RemoveSystem(r);
}

TEST_F(SystemOrder, ASystemAddedOrRemovedByAHookRunsOnceInTheSameRound) {
    struct Case {
        const char* what;
        bool hookOnAudio;  // whose BeginFrame acts: the window's or the audio's
        bool removeAudio;  // it removes the audio instead of adding a keyboard
        std::vector<std::string> round;
    };
    // Keys has its slot between window and audio. Added from window's hook, its turn is still
    // ahead and it begins in this round; added from audio's hook, its turn has passed and it does
    // not.
    const Case cases[] = {
        {"added after the running one", false, false, {"window", "keys", "audio"}},
        {"added before the running one", true, false, {"window", "audio"}},
        {"the next one removed", false, true, {"window"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Recorder window("window", SystemSlot::Window, log), audio("audio", SystemSlot::Audio, log),
            keys("keys", SystemSlot::Keys, log);
        engine->AddSystem(&window);
        engine->AddSystem(&audio);
        (c.hookOnAudio ? audio : window).onBegin = [&] {
            if (c.removeAudio) engine->RemoveSystem(&audio);
            else engine->AddSystem(&keys);
        };
        engine->Tick();
        std::vector<std::string> begun;
        for (const auto& l : log)
            if (l.rfind("end ", 0) != 0) begun.push_back(l);
        EXPECT_EQ(begun, c.round) << c.what;
        // In the removal case audio is already out and keys was never in, so RemoveSystem must
        // also accept a system that is not registered.
        for (Recorder* r : {&window, &audio, &keys}) engine->RemoveSystem(r);
    }
}

}  // namespace
}  // namespace kv::test
