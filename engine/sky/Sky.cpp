/*
 * Keeps a game clock of year, day and second of the day, and derives from it the light of sun or
 * moon, the ambient light and the sky colour. Update moves the clock on by the frame's time, and
 * SetTime and SetTimeOfDay place it; each of them ends in Apply, which writes the result to
 * RenderSettings and the sun's Light. LightingAt does the computing and depends on nothing but the
 * hour. One Sky per engine, the first to wake, is registered in SkyState, and just that one may
 * write the lighting.
 */
#include "platform/sky.h"

#include "engine/core/Engine.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {

constexpr double kSecondsPerDay = 86400.0;

struct SkyState final : EngineService {
    Ref<Sky> instance;
    float defaultDayLength = Sky::kDefaultDayLength;
};

// Needs a current engine, which is why defaultDayLength() asks Engine::Exists() first and falls
// back to the constant.
SkyState& State() { return Engine::Current().Service<SkyState>(); }

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
// Scales the brightness but sets alpha to 1, so a faded light colour stays opaque.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

// The day's colours: noon, the low sun of dawn and dusk, and the moonlit night.
const Color kNoonSun{1.0f, 0.96f, 0.88f, 1}, kLowSun{1.0f, 0.55f, 0.30f, 1}, kMoon{0.10f, 0.12f, 0.20f, 1};
const Color kDayAmbient{0.45f, 0.50f, 0.58f, 1}, kDuskAmbient{0.38f, 0.30f, 0.30f, 1}, kNightAmbient{0.05f, 0.06f, 0.10f, 1};
const Color kDaySky{0.53f, 0.71f, 0.89f, 1}, kDuskSky{0.90f, 0.50f, 0.30f, 1}, kNightSky{0.02f, 0.03f, 0.07f, 1};
constexpr float kNoonTilt = 30.0f;  // degrees the sun's path leans south of the zenith

}  // namespace

Sky* Sky::instance() { return State().instance.get(); }

float Sky::defaultDayLength() { return Engine::Exists() ? State().defaultDayLength : kDefaultDayLength; }

void Sky::SetDefaultDayLength(float minutes) {
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths;
    // infinity needs the second test.
    if (!(minutes > 0.0f) || !std::isfinite(minutes)) {
        Log::Warning("[Sky] A day length of {} minutes is refused; it stays {}", minutes, State().defaultDayLength);
        return;
    }
    State().defaultDayLength = minutes;
}

SkyTime Sky::GetTime() const {
    // Fractions of a second are dropped: 45296.7 becomes 45296, which reads as 12:34:56.
    auto whole = static_cast<int>(std::floor(secondOfDay_));
    return {year_, day_, whole / 3600, whole / 60 % 60, whole % 60};
}

bool Sky::SetTime(int year, int day, int hour, int minute, int second) {
    // The whole time is checked before anything is stored, so a refused call leaves the clock
    // untouched. The year has no limits.
    if (day < 1 || day > kDaysPerYear || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        Log::Warning("[Sky] The time {} day {} {:02}:{:02}:{:02} is out of range; the clock keeps its time", year, day,
                     hour, minute, second);
        return false;
    }
    year_ = year;
    day_ = day;
    secondOfDay_ = hour * 3600.0 + minute * 60.0 + second;
    Apply();
    return true;
}

bool Sky::SetTimeOfDay(double hours) {
    // NaN fails this test as well, and 24.0 is refused because the day ends just before it.
    if (!(hours >= 0.0 && hours < 24.0)) {
        Log::Warning("[Sky] A time of day of {} hours is out of range; the clock keeps its time", hours);
        return false;
    }
    secondOfDay_ = hours * 3600.0;
    Apply();
    return true;
}

void Sky::Advance(double seconds) {
    // A day length of zero, below zero or NaN stops the clock, and time does not run backwards.
    if (!(dayLength > 0.0f) || !(seconds > 0.0)) return;
    // dayLength is in real minutes per game day: at 24, one real second adds 86400 / (24 * 60) =
    // 60 game seconds.
    secondOfDay_ += seconds * kSecondsPerDay / (static_cast<double>(dayLength) * 60.0);
    if (secondOfDay_ < kSecondsPerDay) return;
    // One long step may cross several midnights, so whole days are taken off at once.
    auto days = static_cast<long long>(std::floor(secondOfDay_ / kSecondsPerDay));
    secondOfDay_ -= static_cast<double>(days) * kSecondsPerDay;
    // Counted from zero for the division: one day after the last of the year gives index
    // kDaysPerYear, hence the next year and day 1.
    long long dayIndex = day_ - 1 + days;
    year_ += static_cast<int>(dayIndex / kDaysPerYear);
    day_ = static_cast<int>(dayIndex % kDaysPerYear) + 1;
}

SkyLighting Sky::LightingAt(double hours) {
    // The sun rises in the east at six, stands south of the zenith at noon, sets in the west
    // at eighteen; the moon is where the sun is not.
    const double arc = (hours - 6.0) / 12.0 * std::numbers::pi;
    const float tilt = kNoonTilt * Mathf::Deg2Rad;
    const Vector3 overhead = Vector3{0.0f, std::cos(tilt), -std::sin(tilt)};
    // The arc runs from 0 at six through a right angle at noon to a half turn at eighteen. At noon
    // the sun's height is cos 30°, about 0.87; at midnight it is the negative of that.
    const Vector3 toSun =
        (Vector3::right * static_cast<float>(std::cos(arc)) + overhead * static_cast<float>(std::sin(arc))).normalized();
    const float height = toSun.y;

    SkyLighting out;
    // Both fades are 0 at the horizon and half way at a height of 0.125. The light is therefore
    // black at the moment its direction flips from the sun to the opposite side, and the jump does
    // not show.
    const float sunUp = Mathf::SmoothStep(0.0f, 1.0f, height / 0.25f);
    const float moonUp = Mathf::SmoothStep(0.0f, 1.0f, -height / 0.25f);
    out.towardLight = height >= 0.0f ? toSun : -toSun;
    out.lightColor = height >= 0.0f ? Scale(Mix(kLowSun, kNoonSun, height / 0.5f), sunUp) : Scale(kMoon, moonUp);

    // Daylight begins before sunrise: 0 at a height of -0.12, about 0.22 at the horizon, 1 at
    // 0.28.
    const float day = Mathf::SmoothStep(0.0f, 1.0f, (height + 0.12f) / 0.4f);
    // Falls off alike above and below the horizon: 1 at height 0, about 0.37 at 0.15 either way.
    const float glow = std::exp(-(height / 0.15f) * (height / 0.15f));  // strongest at the horizon
    out.ambient = Mix(Mix(kNightAmbient, kDayAmbient, day), kDuskAmbient, glow * 0.5f);
    out.sky = Mix(Mix(kNightSky, kDaySky, day), kDuskSky, glow * 0.6f);
    return out;
}

void Sky::Apply() {
    // A second sky keeps its own clock running in Update but stops here, so two skies do not fight
    // over the lighting.
    if (instance() != this) return;
    SkyLighting l = lighting();
    RenderSettings::SetAmbientLight(l.ambient);
    RenderSettings::SetSkyColor(l.sky);
    // The sun is optional; ambient light and sky colour are already set without it.
    if (!sun) return;
    // The light shines along its forward axis, so it has to look away from the sun or moon.
    sun->transform()->SetRotation(Quaternion::LookRotation(-l.towardLight, Vector3::up));
    sun->color = l.lightColor;
    // The strength is already in the colour, so an intensity set elsewhere is overwritten.
    sun->intensity = 1.0f;
}

void Sky::Awake() {
    if (instance() && instance() != this) {
        Log::Warning("[Sky] {} has a second sky; the first keeps the clock", gameObject()->scene()->name());
        return;
    }
    State().instance = this;
    Apply();
}

void Sky::OnDestroy() {
    // A second sky that goes away must not clear what the first one registered.
    if (instance() != this) return;
    State().instance = nullptr;
    RenderSettings::SetSkyColor(std::nullopt);
}

void Sky::Update() {
    if (progressTime) Advance(Time::deltaTime());
    // Runs with the clock stopped too, so a changed sun or time shows in the next frame.
    Apply();
}

void Sky::Inspect(Inspector& in) {
    SkyTime t = GetTime();
    in.Field("year", t.year);
    in.Field("day", t.day);
    in.Field("hour", t.hour);
    in.Field("minute", t.minute);
    in.Field("second", t.second);
    in.Field("timeOfDay", timeOfDay());
    InspectFields(in, *this, inspected);
    // Derived values are listed beside the clock, so they also enter the full state hash, which
    // reads what Inspect lists.
    SkyLighting l = lighting();
    in.Field("lightColor", l.lightColor);
    in.Field("ambient", l.ambient);
    in.Field("sky", l.sky);
    in.Op("SetTime", [this](std::span<const std::string> args, std::string& error) {
        int v[5] = {};
        if (args.size() != 5) {
            error = "expected year day hour minute second";
            return false;
        }
        // The arguments are parsed in full before SetTime runs, so a bad one changes nothing.
        for (std::size_t i = 0; i < 5; ++i)
            if (!ParseArg(args[i], v[i])) {
                error = "bad argument";
                return false;
            }
        if (!SetTime(v[0], v[1], v[2], v[3], v[4])) {
            error = "time out of range";
            return false;
        }
        return true;
    });
    in.Op("SetTimeOfDay", [this](std::span<const std::string> args, std::string& error) {
        float hours = 0;
        if (args.size() != 1 || !ParseArg(args[0], hours)) {
            error = "expected hours";
            return false;
        }
        if (!SetTimeOfDay(hours)) {
            error = "time out of range";
            return false;
        }
        return true;
    });
}

}  // namespace kv
