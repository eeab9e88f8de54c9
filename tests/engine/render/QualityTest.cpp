/*
 * Checks graphics quality levels and particle playback by changing settings or components and
 * reading back what they report. The quality test drives static settings, so each call builds on
 * the state left by the previous one. The particle test lets the engine run for set spans and
 * compares the playing state and particle count with simple arithmetic.
 */
#include "tests/support/SceneFixture.h"

#include "platform/rendering.h"

namespace kv {
namespace {

class Quality : public test::SceneFixture {};

TEST_F(Quality, LevelsSetShadowsAndAntiAliasing) {
    struct Case {
        int level;
        int shadowMap;
        int samples;
    };
    for (Case c : {Case{0, 512, 0}, Case{1, 1024, 2}, Case{2, 2048, 4}}) {
        QualitySettings::SetQualityLevel(c.level);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(QualitySettings::shadowMapSize(), c.shadowMap);
        EXPECT_EQ(QualitySettings::antiAliasing(), c.samples);
    }
    // The loop ended at level 2 with 4 samples, so 4 here shows that the old count was kept.
    QualitySettings::SetQualityLevel(0, /*applyExpensiveChanges=*/false);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4) << "the sample count waits for an expensive change";
    // Neither level 7 nor 3 samples is accepted: both values stay as they were, and the two
    // refusals account for the two log lines.
    QualitySettings::SetQualityLevel(7);
    QualitySettings::SetAntiAliasing(3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    EXPECT_EQ(CountLogged("[QualitySettings]"), 2);
}

TEST_F(Quality, ParticlesPlayStopAndDie) {
    auto* go = GameObject::Create("Smoke");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->emissionRate = 30.0f;
    ps->startLifetime = 1.0f;
    engine->RunFor(0.5);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    engine->RunFor(0.5);
    EXPECT_TRUE(ps->isEmitting());
    // 30 per second for 0.5 seconds gives 15, and none has yet reached its lifetime of 1 second.
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    ps->Stop();
    EXPECT_TRUE(ps->isPlaying()) << "the particles alive finish their lifetime";
    // Longer than the 1 second lifetime, so even a particle born just before Stop is gone.
    engine->RunFor(1.1);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
}  // namespace kv
