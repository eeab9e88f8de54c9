/*
 * Checks what a quality level sets, how out-of-range settings are brought back into range, and how
 * a particle system runs from start to last particle. QualitySettings is reached through static
 * calls, so within a test each call starts from what the one before it left. The particle test
 * steps the fixture's engine by simulated seconds instead of waiting.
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
    // The loop ended on level 2 with 4 samples; level 0 alone would give 0, so the 4 shows that
    // the old count was kept.
    QualitySettings::SetQualityLevel(0, /*applyExpensiveChanges=*/false);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4) << "the sample count waits for an expensive change";
    QualitySettings::SetQualityLevel(7);
    QualitySettings::SetAntiAliasing(3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::antiAliasing(), 4);
    EXPECT_EQ(CountLogged("[QualitySettings]"), 2);
}

TEST_F(Quality, LevelsSetTheTextureLimitAndAnisotropicFiltering) {
    struct Case {
        int level;
        int mipmapLimit;
        AnisotropicFiltering anisotropic;
    };
    for (Case c : {Case{0, 1, AnisotropicFiltering::Disable}, Case{1, 0, AnisotropicFiltering::Enable},
                   Case{2, 0, AnisotropicFiltering::ForceEnable}}) {
        QualitySettings::SetQualityLevel(c.level);
        EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), c.mipmapLimit);
        EXPECT_EQ(QualitySettings::anisotropicFiltering(), c.anisotropic);
    }
    // The limit is held to 0 through 3: 9 becomes 3 and -1 becomes 0.
    QualitySettings::SetGlobalTextureMipmapLimit(9);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 3);
    QualitySettings::SetGlobalTextureMipmapLimit(-1);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 0);
}

TEST_F(Quality, AnAntiAliasingCountOutsideTheFourTakesTheNearestWithAWarning) {
    // A count halfway between two allowed ones goes up: 1 to 2, 3 to 4, 6 to 8. 5 is nearer to 4,
    // and 8 and 0 pass unchanged without a warning.
    for (auto [asked, used] : {std::pair{1, 2}, {3, 4}, {5, 4}, {6, 8}, {100, 8}, {-1, 0}, {8, 8}, {0, 0}}) {
        QualitySettings::SetAntiAliasing(asked);
        EXPECT_EQ(QualitySettings::antiAliasing(), used) << asked;
    }
    EXPECT_EQ(CountLogged("[QualitySettings] SetAntiAliasing("), 6) << "one line for each count taken to another";
}

TEST_F(Quality, ParticlesPlayStopAndDie) {
    auto* go = GameObject::Create("Smoke");
    auto* ps = go->AddComponent<ParticleSystem>();
    // Must be off before the first frame, or the system would already be playing at the first
    // check.
    ps->playOnAwake = false;
    ps->emissionRate = 30.0f;
    ps->startLifetime = 1.0f;
    engine->RunFor(0.5);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    engine->RunFor(0.5);
    EXPECT_TRUE(ps->isEmitting());
    // 30 a second for 0.5 s is 15, and none has reached its 1 s lifetime; the tolerance covers a
    // particle on a frame boundary.
    EXPECT_NEAR(ps->particleCount(), 15, 1);
    ps->Stop();
    EXPECT_TRUE(ps->isPlaying()) << "the particles alive finish their lifetime";
    // Longer than the 1 s lifetime, so even a particle born just before Stop is gone.
    engine->RunFor(1.1);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
}  // namespace kv
