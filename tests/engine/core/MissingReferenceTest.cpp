// A Ref used after its object went: in the game the call that used it stops with an error line
// naming the component, and everything else in the frame still runs; a test engine ends the
// process, so a test fails hard on it.
#include "engine/core/Engine.h"
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

/// Reads its target's position in the callback named `when`; counts the callbacks that got past it.
class Reacher : public Component {
public:
    Ref<Transform> target;
    std::string when;
    int pastIt = 0;

    void Awake() override { Reach("Awake"); }
    void OnEnable() override { Reach("OnEnable"); }
    void Start() override {
        Reach("Start");
        if (when == "sequence") StartCoroutine(Follow());
        if (when == "delayed call") Invoke("Later", 0.1f, [this] { Reach("delayed call"); });
    }
    void FixedUpdate() override { Reach("FixedUpdate"); }
    void Update() override { Reach("Update"); }
    void LateUpdate() override { Reach("LateUpdate"); }
    void OnTriggerEnter(Collider&) override { Reach("OnTriggerEnter"); }
    void OnDisable() override { Reach("OnDisable"); }

private:
    Sequence Follow() {
        co_await Wait(0.1f);
        Reach("sequence");
    }
    void Reach(const char* now) {
        if (when == now) (void)target->position();
        ++pastIt;
    }
};

/// Counts its frames: the frame goes on past a failed call.
class FrameCounter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class MissingReference : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        EngineOptions options;
        options.abortOnMissingReference = false;
        engine = std::make_unique<Engine>(std::move(options));
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(MissingReference, TheFailedCallIsNamedAndTheFrameGoesOn) {
    // The callback that fails, and the call name the error line gives.
    const std::pair<const char*, const char*> cases[] = {
        {"Awake", "(Awake)"},           {"OnEnable", "(OnEnable)"},
        {"Start", "(Start)"},           {"FixedUpdate", "(FixedUpdate)"},
        {"Update", "(Update)"},         {"LateUpdate", "(LateUpdate)"},
        {"OnDisable", "(OnDisable)"},   {"sequence", "(a sequence)"},
        {"delayed call", "(a delayed call)"}, {"OnTriggerEnter", "(a trigger or collision message)"},
    };
    for (const auto& [when, call] : cases) {
        std::size_t cursor = Log::Capture().Next();
        auto* gone = GameObject::Create("Gone");
        Ref<Transform> dangling = gone->transform();
        Object::DestroyImmediate(gone);

        auto* zone = GameObject::Create("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({10, 1, 10});
        box->SetIsTrigger(true);
        auto* holder = GameObject::Create("Holder");
        holder->SetActive(false);
        holder->transform()->SetPosition({0, 1.5f, 0});
        holder->AddComponent<SphereCollider>()->SetRadius(0.5f);
        holder->AddComponent<Rigidbody>();  // falls into the zone below it
        auto* counter = GameObject::Create("Counter")->AddComponent<FrameCounter>();
        auto* reacher = holder->AddComponent<Reacher>();
        reacher->target = dangling;
        reacher->when = when;
        holder->SetActive(true);
        engine->RunFor(1.0);
        if (std::string(when) == "OnDisable") holder->SetActive(false);

        EXPECT_GT(reacher->pastIt, 5) << when << ": its other callbacks still run";
        EXPECT_GT(counter->updates, 50) << when << ": the other components' frames go on";
        std::string expected = std::string("[Engine] Missing reference in Reacher on Holder ") + call +
                               ": a Ref<kv::Transform> was used after its object was destroyed";
        std::string got;
        for (const auto& l : Log::Capture().Since(cursor)) got += l.text + "\n";
        EXPECT_NE(got.find(expected), std::string::npos) << when << "\n" << got;
        Object::DestroyImmediate(holder);
        Object::DestroyImmediate(zone);
        Object::DestroyImmediate(counter->gameObject());
    }
}

TEST(MissingReferenceInATest, EndsTheProcess) {
    Log::SetEcho(false);
    EXPECT_DEATH(
        {
            Engine engine;  // test engines keep the default: abort
            auto* gone = GameObject::Create("Gone");
            Ref<Transform> dangling = gone->transform();
            Object::DestroyImmediate(gone);
            auto* reacher = GameObject::Create("Holder")->AddComponent<Reacher>();
            reacher->target = dangling;
            reacher->when = "Update";
            engine.TickFrames(2);
        },
        "Missing reference in Reacher on Holder \\(Update\\)");
}

}  // namespace
}  // namespace kv
