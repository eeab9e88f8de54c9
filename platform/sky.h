#pragma once
// The sky and time-of-day system: one clock of game time (year, day, hour, minute, second) that
// runs at the day length of the game's settings and moves the scene's sun (by night, the moon),
// tints it, and sets the ambient light and the sky colour the cameras clear to.
//
// A scene has at most one `Sky`; it drives the render settings each frame, so the drawn and the
// headless runs keep the same lighting state.
#include "platform/rendering.h"

namespace kv {

/// A moment of the sky's clock, in whole units.
struct SkyTime {
    int year = 2026;
    int day = 1;     ///< 1..kDaysPerYear
    int hour = 0;    ///< 0..23
    int minute = 0;  ///< 0..59
    int second = 0;  ///< 0..59
    bool operator==(const SkyTime&) const = default;
};

/// The light of one time of day, as the sky works it out.
struct SkyLighting {
    Vector3 towardLight;  ///< unit vector from the ground to the sun by day, to the moon by night
    Color lightColor;     ///< the directional light's colour, intensity folded in
    Color ambient;
    Color sky;            ///< what the cameras clear to
};

class Sky final : public Component {
public:
    static constexpr int kDaysPerYear = 365;
    static constexpr float kDefaultDayLength = 24.0f;  ///< minutes of play per game day

    /// The scene's sky, or null when it has none.
    static Sky* instance();
    /// The day length new skies start with (the game's setting). A value that is not above
    /// 0 is refused with a warning.
    static float defaultDayLength();
    static void SetDefaultDayLength(float minutes);

    float dayLength = defaultDayLength();  ///< minutes of play per game day
    bool progressTime = true;              ///< the clock runs
    Ref<Light> sun;                        ///< the directional light it turns and tints

    SkyTime GetTime() const;
    /// Hours since midnight, with fractions.
    double timeOfDay() const { return secondOfDay_ / 3600.0; }
    /// Sets the clock. Values outside their ranges (see SkyTime) are refused with a warning and
    /// the clock keeps its time: the time may come from another player.
    bool SetTime(int year, int day, int hour, int minute, int second);
    /// Sets the time of day (hours, 0 to below 24), keeping the date.
    bool SetTimeOfDay(double hours);
    /// Runs the clock forward by `seconds` of play.
    void Advance(double seconds);

    /// The light of a time of day (hours).
    static SkyLighting LightingAt(double hours);
    /// The light of the current time.
    SkyLighting lighting() const { return LightingAt(timeOfDay()); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Inspect(Inspector& inspector) override;

private:
    void Apply();
    int year_ = 2026;
    int day_ = 1;
    double secondOfDay_ = 9.0 * 3600.0;  // a new sky starts at nine in the morning

    static constexpr auto inspected = InspectList(
        InspectField("dayLength", &Sky::dayLength),
        InspectField("progressTime", &Sky::progressTime),
        InspectField("sun", &Sky::sun));
};

}  // namespace kv
