/*
 * Checks the game clock, the lighting derived from the hour, and how a sky in a scene applies that
 * lighting. The clock tests mostly use a bare Sky and call Advance or SetTime directly, so no
 * engine time is involved. Lighting is a static function of the hour and is tested without a
 * scene. The last two tests tick the engine, which moves the clock and passes the lighting on to
 * the sun and the render settings.
 */
#include "tests/support/SceneFixture.h"

#include "platform/sky.h"

namespace kv {
namespace {

class SkyClock : public test::SceneFixture {
protected:
    // Builds a sky with a directional light as its sun. The sun is assigned before the tick, so
    // the sky has it from its first update on.
    Sky* MakeSky() {
        auto* go = GameObject::Create("EnviroSky");
        auto* sunObject = GameObject::Create("Sun");
        auto* sun = sunObject->AddComponent<Light>();
        sun->type = LightType::Directional;
        auto* sky = go->AddComponent<Sky>();
        sky->sun = sun;
        engine->Tick();
        return sky;
    }
};

TEST_F(SkyClock, ADayLastsTheSetDayLengthOfPlay) {
    struct Case {
        float dayLength;  // minutes
        double play;      // seconds
        SkyTime from, to;
    };
    // Times are year, day of the year, hour, minute, second, and a year has 365 days. With a 60
    // minute day, 150 seconds are 150 / 3600 of a day, or one hour. In the last case 180 seconds
    // are three days of one minute: day 364 goes to 365, then to days 1 and 2 of the next year.
    const Case cases[] = {
        {24.0f, 60.0, {2026, 10, 12, 0, 0}, {2026, 10, 13, 0, 0}},     // a minute of play is an hour
        {24.0f, 1440.0, {2026, 10, 12, 0, 0}, {2026, 11, 12, 0, 0}},   // the default day: 24 minutes
        {60.0f, 150.0, {2026, 10, 23, 0, 0}, {2026, 11, 0, 0, 0}},     // across midnight
        {24.0f, 1.0, {2026, 365, 23, 59, 30}, {2027, 1, 0, 0, 30}},    // across the year's end
        {1.0f, 3.0 * 60.0, {2026, 364, 6, 0, 0}, {2027, 2, 6, 0, 0}},  // several days in one step
    };
    for (const Case& c : cases) {
        Sky sky;
        sky.dayLength = c.dayLength;
        ASSERT_TRUE(sky.SetTime(c.from.year, c.from.day, c.from.hour, c.from.minute, c.from.second));
        sky.Advance(c.play);
        SkyTime t = sky.GetTime();
        EXPECT_EQ(t, c.to) << "day length " << c.dayLength << ": " << t.year << " day " << t.day << " " << t.hour
                           << ":" << t.minute << ":" << t.second;
    }
}

TEST_F(SkyClock, OutOfRangeTimesAreRefusedAndTheClockKeepsItsTime) {
    Sky sky;
    ASSERT_TRUE(sky.SetTime(2026, 40, 21, 30, 15));
    // Each row breaks a single field, just past its limit: day 0 or 366, hour 24 or -1, minute 60,
    // second 60.
    const int bad[][5] = {{2026, 0, 12, 0, 0},  {2026, 366, 12, 0, 0}, {2026, 1, 24, 0, 0},
                          {2026, 1, -1, 0, 0},  {2026, 1, 12, 60, 0},  {2026, 1, 12, 0, 60}};
    for (const auto& b : bad) EXPECT_FALSE(sky.SetTime(b[0], b[1], b[2], b[3], b[4]));
    EXPECT_FALSE(sky.SetTimeOfDay(24.0));
    EXPECT_FALSE(sky.SetTimeOfDay(-0.5));
    // The time set first is intact, so a refused call changes no field, not even the valid ones.
    EXPECT_EQ(sky.GetTime(), (SkyTime{2026, 40, 21, 30, 15}));
    // Six refused rows and two refused times of day.
    EXPECT_EQ(CountLogged("out of range"), 8);
    // Set backwards: the clock simply goes on from the earlier time.
    ASSERT_TRUE(sky.SetTime(2026, 40, 4, 0, 0));
    EXPECT_EQ(sky.GetTime().hour, 4);
}

TEST_F(SkyClock, ADayLengthThatIsNotAboveZeroIsRefused) {
    // NaN is not caught by a plain "not above zero" comparison written as <= 0, and infinity is
    // above zero, yet both must be refused.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        Sky::SetDefaultDayLength(bad);
    EXPECT_FLOAT_EQ(Sky::defaultDayLength(), Sky::kDefaultDayLength);
    // The default is shared by all skies: one constructed afterwards starts with it.
    Sky::SetDefaultDayLength(6.0f);
    EXPECT_FLOAT_EQ(Sky::defaultDayLength(), 6.0f);
    EXPECT_FLOAT_EQ(Sky().dayLength, 6.0f);
}

TEST_F(SkyClock, TheSunRisesInTheEastStandsSouthAtNoonAndTheMoonLightsTheNight) {
    // The axes used below are x to the east, y up and z to the north. Dawn and dusk are taken with
    // the sun just above the horizon.
    SkyLighting dawn = Sky::LightingAt(6.5), noon = Sky::LightingAt(12.0), dusk = Sky::LightingAt(17.7),
                night = Sky::LightingAt(0.0);
    EXPECT_GT(dawn.towardLight.x, 0.9f);  // east, low
    EXPECT_LT(dusk.towardLight.x, -0.9f);
    EXPECT_GT(noon.towardLight.y, 0.8f);
    EXPECT_LT(noon.towardLight.z, -0.4f);  // south of the zenith
    EXPECT_GT(night.towardLight.y, 0.8f);  // the moon stands high at midnight
    auto brightness = [](Color c) { return c.r + c.g + c.b; };
    EXPECT_GT(brightness(noon.lightColor), 5.0f * brightness(night.lightColor));
    EXPECT_GT(brightness(noon.ambient), 5.0f * brightness(night.ambient));
    EXPECT_GT(brightness(noon.sky), 5.0f * brightness(night.sky));
    EXPECT_GT(dusk.sky.r, dusk.sky.b);  // a red evening sky
    EXPECT_GT(night.sky.b, night.sky.r);
    // No jump when the sun hands over to the moon at the horizon.
    EXPECT_LT(brightness(Sky::LightingAt(18.0).lightColor), 0.05f);
}

TEST_F(SkyClock, TheScenesSkyDrivesTheSunAmbientAndSkyColour) {
    Sky* sky = MakeSky();
    ASSERT_EQ(Sky::instance(), sky);
    // With the clock stopped, the tick applies exactly 12:00 and can be compared with
    // LightingAt(12.0).
    sky->progressTime = false;
    ASSERT_TRUE(sky->SetTimeOfDay(12.0));
    engine->Tick();
    Color noonAmbient = RenderSettings::ambientLight();
    // A light's forward points the way the light travels, so it is negated to point at the sun. A
    // dot product of 1 means that the unit vectors agree.
    EXPECT_NEAR(Vector3::Dot(-sky->sun->transform()->forward(), Sky::LightingAt(12.0).towardLight), 1.0f, 1e-4f);
    ASSERT_TRUE(sky->SetTimeOfDay(23.0));
    engine->Tick();
    EXPECT_LT(RenderSettings::ambientLight().g, noonAmbient.g * 0.3f);
    ASSERT_TRUE(RenderSettings::skyColor().has_value());
    EXPECT_EQ(*RenderSettings::skyColor(), Sky::LightingAt(23.0).sky);

    // A second sky in the scene leaves the clock to the first.
    auto* second = GameObject::Create("SecondSky")->AddComponent<Sky>();
    engine->Tick();
    EXPECT_EQ(Sky::instance(), sky);
    EXPECT_TRUE(Logged("has a second sky"));
    (void)second;
    Object::DestroyImmediate(sky->gameObject());
    // The second sky still exists here but does not take over, and the sky colour is withdrawn
    // together with the first.
    EXPECT_EQ(Sky::instance(), nullptr);
    EXPECT_FALSE(RenderSettings::skyColor().has_value());
}

TEST_F(SkyClock, TheClockRunsWithPlayTime) {
    Sky* sky = MakeSky();
    ASSERT_TRUE(sky->SetTime(2026, 1, 16, 59, 0));
    // 1.5 seconds add 1.5 minutes: 16:59:00 becomes 17:00:30, or 17 + 0.5 / 60 hours. The
    // tolerance of 0.01 hours is 36 seconds on this clock.
    engine->RunFor(1.5);  // a second of play is a minute at the default day length
    EXPECT_EQ(sky->GetTime().hour, 17);
    EXPECT_NEAR(sky->timeOfDay(), 17.0 + 0.5 / 60.0, 0.01);
}

}  // namespace
}  // namespace kv
