// One animator frame of the driver figures: the state machine, the procedural pose of all 16
// joints and the two-bone limbs. A walking figure, one seated with both hands and feet pinned
// (the driver at the wheel), and a crowd of 100 walkers in one frame of the animation system.
#include "content/characters/CharacterFigure.h"
#include "content/characters/DriverAnimator.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kv {
namespace {

Animator* MakeDriver(int look, Vector3 at) {
    auto* driver = GameObject::Create("Driver");
    driver->transform()->SetPosition(at);
    BuildCharacterFigure(look, driver->transform());
    auto* animator = driver->AddComponent<Animator>();
    animator->controller = DriverAnimatorController();
    return animator;
}

void BM_AnimatorStepWalking(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    Animator* animator = MakeDriver(0, Vector3::zero);
    animator->SetFloat("speed", 0.7f);
    animator->SetFloat("steer", 0.2f);
    engine.Tick();
    for (auto _ : state) AnimationSystem::Animate(*animator, 1.0f / 60.0f);
}
BENCHMARK(BM_AnimatorStepWalking)->Unit(benchmark::kMicrosecond);

void BM_AnimatorStepSeatedWithLimbGoals(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    Animator* animator = MakeDriver(0, Vector3::zero);
    animator->SetBool("DriveBike", true);
    animator->onAnimatorIK.AddListener([animator](int) {
        const Vector3 goals[] = {{-0.15f, 0.1f, 0.5f}, {0.15f, 0.1f, 0.5f}, {-0.2f, 0.9f, 0.45f}, {0.2f, 0.9f, 0.45f}};
        for (int g = 0; g < 4; ++g) {
            animator->SetIKPosition(static_cast<AvatarIKGoal>(g), goals[g]);
            animator->SetIKPositionWeight(static_cast<AvatarIKGoal>(g), 1.0f);
            animator->SetIKRotation(static_cast<AvatarIKGoal>(g), Quaternion::identity);
            animator->SetIKRotationWeight(static_cast<AvatarIKGoal>(g), 1.0f);
        }
    });
    engine.TickFrames(30);
    for (auto _ : state) AnimationSystem::Animate(*animator, 1.0f / 60.0f);
}
BENCHMARK(BM_AnimatorStepSeatedWithLimbGoals)->Unit(benchmark::kMicrosecond);

void BM_AnimationFrameOf100Walkers(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    for (int i = 0; i < 100; ++i) {
        Animator* a = MakeDriver(i, {static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 2.0f});
        a->SetFloat("speed", static_cast<float>(i % 5) * 0.25f);
    }
    engine.Tick();
    auto& system = AnimationSystem::Of(engine);
    for (auto _ : state) system.AfterUpdate();
}
BENCHMARK(BM_AnimationFrameOf100Walkers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
