/*
 * Pins down the behaviour of the maths types that the engine code builds on: scalar helpers,
 * vectors, quaternions, matrices, colours, rectangles and bounds. Most tests walk a table of cases
 * and use `SCOPED_TRACE` to name the failing row. The helpers at the top compare with a tolerance
 * and print both values; rotations are compared by their effect, since two different quaternions
 * can mean the same turn. Conventions checked here, such as left-handed axes, column-major storage
 * and halves rounding to even, are ones that callers depend on, so a failure usually means a
 * changed convention and not just lost precision.
 */
#include "platform/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kv {
namespace {

// NaN is unequal to everything, itself included, so results that may be NaN are tested with
// `std::isnan` and not with an equality check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A NaN in either vector makes the distance NaN, the comparison false and the result a failure, so
// invalid output cannot pass as near.
testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    if (Vector3::Distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// q and -q are the same rotation, so compare what they do to the axes.
testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-4f) {
    // Where the three axes end up determines a rotation completely, so agreeing on all of them
    // within the tolerance is enough.
    for (Vector3 axis : {Vector3::right, Vector3::up, Vector3::forward})
        if (!(Vector3::Distance(actual * axis, expected * axis) <= tolerance))  // NaN fails too
            return testing::AssertionFailure() << actual << " does not rotate like " << expected;
    return testing::AssertionSuccess();
}

testing::AssertionResult NearMatrix(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-4f) {
    // The comparison is negated so that a NaN element fails instead of slipping through. The
    // reported index is the flat one, column by column: m[13] is row 1 of column 3.
    for (int i = 0; i < 16; ++i)
        if (!(std::abs(actual.m[i] - expected.m[i]) <= tolerance))
            return testing::AssertionFailure() << actual << "\n is not near\n" << expected << "\n at m[" << i << "]";
    return testing::AssertionSuccess();
}

testing::AssertionResult IsUnitQuaternion(Quaternion q) {
    // This is the squared length, which is 1 for a unit quaternion, so no square root is needed.
    float n = Quaternion::Dot(q, q);
    if (std::isfinite(n) && std::abs(n - 1.0f) < 1e-4f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << q << " is not a unit quaternion";
}

// ---- Mathf ----

TEST(MathfTest, RoundingSendsHalvesToEven) {
    struct Case { float in, round; int toInt; };
    // A half goes to the even neighbour: 0.5 to 0, 1.5 to 2, and 2.5 back to 2. Rounding halves
    // away from zero would give 1, 2 and 3. Other fractions go to the nearest integer as usual.
    const Case cases[] = {
        {0.5f, 0.0f, 0},   {1.5f, 2.0f, 2},    {2.5f, 2.0f, 2},    {3.5f, 4.0f, 4},
        {-0.5f, -0.0f, 0}, {-1.5f, -2.0f, -2}, {-2.5f, -2.0f, -2}, {2.4f, 2.0f, 2},
        {2.6f, 3.0f, 3},   {-2.6f, -3.0f, -3}, {-0.4f, -0.0f, 0},  {7.0f, 7.0f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Mathf::Round(c.in), c.round);
        // 0.0 and -0.0 compare equal, so the sign has to be checked separately: -0.4 must round to
        // -0.0.
        EXPECT_EQ(std::signbit(Mathf::Round(c.in)), std::signbit(c.round));
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.toInt);
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
    EXPECT_TRUE(std::isnan(Mathf::Round(kNaN)));
}

TEST(MathfTest, ToIntSaturatesInsteadOfOverflowing) {
    // Converting a float outside the range of `int` is undefined in C++, so the limits must be
    // applied before the cast. NaN has no nearest limit and gives 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(kNaN), 0);
}

TEST(MathfTest, RoundToScalesRoundsHalfToEvenAndScalesBack) {
    struct Case { double value; int digits; double expected; };
    // The value is multiplied by a power of ten first, so what counts is the product as a double.
    // 0.0015 becomes 1.5 and rounds to 2, giving 0.002. 1.005 times 100 falls just below 100.5 and
    // gives 1.0, while 2.345 times 100 falls just above 234.5 and gives 2.35 rather than the even
    // 2.34.
    const Case cases[] = {
        {0.0005, 3, 0.0},    {0.0015, 3, 0.002},  {2.345, 2, 2.35},  {1.005, 2, 1.0},
        {0.285, 2, 0.28},    {-0.125, 2, -0.12},  {0.125, 2, 0.12},  {2.5, 0, 2.0},
        {3.5, 0, 4.0},       {-2.5, 0, -2.0},     {123.456789, 4, 123.4568},
        {2.5, -1, 2.0},      // digits below 0 act as 0
        {0.1234567890123456789, 15, 0.123456789012346},
        {1e17, 3, 1e17},      // too large to carry decimals: unchanged
        {1e300, 15, 1e300},   // and must not overflow while scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_EQ(Mathf::RoundTo(c.value, c.digits), c.expected);
    }
    // More than 15 digits acts as 15, about as many decimal digits as a double can hold reliably.
    EXPECT_EQ(Mathf::RoundTo(0.1234567890123456789, 40), Mathf::RoundTo(0.1234567890123456789, 15));
}

TEST(MathfTest, LerpClampsAndInverseLerpHandlesEqualEnds) {
    struct Case { float a, b, t, lerp, unclamped; };
    // `Lerp` limits t to 0..1 while `LerpUnclamped` extrapolates: with ends 0 and 10, t = 1.5
    // gives 10 and 15. The ends may be in descending order.
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, 1.5f, 10, 15}, {0, 10, -1, 0, -10}, {10, 0, 0.5f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.unclamped);
    }
    // Equal ends would divide by zero, so the result is defined as 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 5), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
    // With descending ends the fraction is (2.5 - 10) / (0 - 10) = 0.75, so both signs cancel and
    // no special case is needed.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
    // The smoothing curve 3t² - 2t³ is 0.75 - 0.25 = 0.5 at the middle, so it meets the straight
    // line there. A t of 2 is clamped to 1 first.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
}

TEST(MathfTest, ClampSignMinMax) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
    // Zero counts as positive, so `Sign` does not return 0 and can be used as a factor without
    // wiping out the other operand.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, 7, 2}), 7);
    // An empty list gives 0 instead of reading a first element that does not exist.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    // The step is a distance, so it is positive even when moving down; the direction comes from
    // the target.
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
}

TEST(MathfTest, AnglesTakeTheShortWayRound) {
    struct Case { float current, target, delta; };
    // The difference is wrapped into the range above -180 up to and including 180. From 0 to 181
    // is shorter backwards, 181 - 360 = -179, while an exact half turn comes out as +180.
    const Case cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 540, 180}, {720, 0, 0}, {0, 181, -179}, {-90, 90, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta);
    }
    // The result continues from the start angle and is not wrapped: halfway from 350 to 10 is 350
    // + 10 = 360, not 0. On the next line t is clamped to 1, giving 10 - 20 = -10.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 2.0f), -10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // The gap is 20, less than the allowed 30, so the target itself is returned as 10 and not as
    // the equivalent 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
    struct Case { float t, length, repeat, pingPong; };
    // `Repeat` stays within the length for negative input too: -1 over 3 gives 2. `PingPong` runs
    // over twice the length and folds back: 4 over 3 gives 3 - |4 - 3| = 2. A length of 0 would
    // divide by zero and gives 0 for both.
    const Case cases[] = {
        {0, 3, 0, 0}, {1, 3, 1, 1}, {4, 3, 1, 2}, {6, 3, 0, 0}, {7, 3, 1, 1}, {-1, 3, 2, 1}, {5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " over " << c.length);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350.0f);
}

TEST(MathfTest, ApproximatelyIsRelativeWithADenormalFloor) {
    struct Case { float a, b; bool equal; };
    // The allowed gap grows with the operands: 0.5 passes at 1e6, while 0.00001 fails at 1. Next
    // to zero a relative gap would shrink to nothing, so a tiny fixed floor still lets `Epsilon`
    // match 0.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},      {0.0f, Mathf::Epsilon, true},
        {0.0f, 1e-30f, false},      {1e6f, 1e6f + 0.5f, true},     {1e6f, 1e6f + 2.0f, false},
        {-3.0f, -3.0f, true},       {Mathf::Infinity, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal);
        // Both orders are tried, because a tolerance taken from only one operand would make the
        // answer depend on the argument order.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal);
    }
}

TEST(MathfTest, SmoothDampSettlesWithoutOvershooting) {
    float value = 0.0f, velocity = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        // `velocity` is passed by reference and carries the motion from one call to the next, so a
        // caller must keep one per smoothed value and not reset it between frames. The 120 frames
        // of 1/60 second make two seconds, several times the smoothing time of 0.3.
        float next = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_GE(next, value);
        ASSERT_LE(next, 10.0f);
        value = next;
    }
    EXPECT_NEAR(value, 10.0f, 0.05f);

    // Arriving fast stops on the target instead of passing it.
    velocity = 50.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.1f), 1.0f);
    // The velocity must be cleared on arrival, otherwise the next call would start off again from
    // the target at the old speed.
    EXPECT_EQ(velocity, 0.0f);

    // A speed cap of 2 covers at most 2 in a second.
    value = 0.0f;
    velocity = 0.0f;
    for (int frame = 0; frame < 10; ++frame) value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.25f, 2.0f, 0.1f);
    EXPECT_GT(value, 1.0f);
    EXPECT_LE(value, 2.0f);

    // A zero time step at the target must not turn the velocity into 0/0.
    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(10.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 10.0f);
    EXPECT_FALSE(std::isnan(velocity));

    // Across the wrap, the short way: 350 towards 10 rises through 360.
    float angle = 350.0f, angularVelocity = 0.0f;
    angle = Mathf::SmoothDampAngle(angle, 10.0f, angularVelocity, 0.3f, Mathf::Infinity, 0.1f);
    // The angle is allowed to run past 360 and is not wrapped; its end point here is 350 + 20 =
    // 370, the same direction as 10.
    EXPECT_GT(angle, 350.0f);
    EXPECT_LT(angle, 370.0f);
}

TEST(MathfTest, PowersOfTwo) {
    struct Case { int value, next, closest; bool isPower; };
    // 5 is closer to 4 than to 8, but 6 is equally far from both and goes up, as 3 does between 2
    // and 4. One above 1 << 30 the next power would be 1 << 31, which does not fit a signed `int`,
    // so the result is 0. Negative values and 0 also give 0.
    const Case cases[] = {
        {0, 0, 0, false},  {1, 1, 1, true},   {3, 4, 4, false},  {5, 8, 4, false},
        {6, 8, 8, false},  {8, 8, 8, true},   {-8, 0, 0, false}, {1 << 30, 1 << 30, 1 << 30, true},
        {(1 << 30) + 1, 0, 1 << 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next);
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest);
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower);
    }
}

// ---- Vectors ----

TEST(VectorTest, NormalizingATinyOrZeroVectorGivesZero) {
    // These lengths are zero or a few millionths, too short for a meaningful direction. Dividing
    // by them would give NaN for the zero vector and an arbitrary direction for the others.
    for (Vector3 v : {Vector3::zero, Vector3{1e-6f, 0, 0}, Vector3{0, -3e-6f, 2e-6f}}) {
        EXPECT_EQ(v.normalized(), Vector3::zero);
        // The in-place version is checked apart from `normalized()`, on a copy, since it must
        // handle the same short lengths without dividing by zero.
        Vector3 w = v;
        w.Normalize();
        EXPECT_FALSE(std::isnan(w.x) || std::isnan(w.y) || std::isnan(w.z));
    }
    EXPECT_EQ(Vector2{}.normalized(), Vector2::zero);
    EXPECT_EQ(Vector4{}.normalized(), Vector4::zero);
    EXPECT_EQ((Vector3{3, 0, 4}.normalized()), (Vector3{0.6f, 0, 0.8f}));
    EXPECT_EQ((Vector2{0, -5}.normalized()), Vector2::down);
}

TEST(VectorTest, EqualityIsWithinATolerance) {
    // `==` on vectors accepts small rounding differences, here a millionth but not a
    // ten-thousandth. The vector `EXPECT_EQ` checks in this document are therefore approximate,
    // which is why computed results can be compared that way.
    EXPECT_EQ((Vector3{1, 2, 3}), (Vector3{1 + 1e-6f, 2, 3 - 1e-6f}));
    EXPECT_NE((Vector3{1, 2, 3}), (Vector3{1 + 1e-4f, 2, 3}));
    EXPECT_EQ((Vector2{1, 2}), (Vector2{1, 2 + 1e-6f}));
    EXPECT_NE((Vector2{1, 2}), (Vector2{1, 2.001f}));
}

TEST(VectorTest, LeftHandedCrossAndIndexing) {
    // Argument order matters: swapping the two vectors turns the result round. Up with forward
    // gives right, and right with up gives forward, the orientation that `LookRotation` is checked
    // against below.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    Vector3 v{1, 2, 3};
    // The index operator gives access to the component itself, so assigning through it changes z.
    v[2] = 9;
    EXPECT_EQ(v.z, 9.0f);
    EXPECT_EQ(v[1], 2.0f);
    // An index outside the vector throws rather than reading neighbouring memory. The cast to void
    // marks the unused result as intended.
    EXPECT_THROW(static_cast<void>(v[3]), std::out_of_range);
    EXPECT_THROW(static_cast<void>(Vector2{}[-1]), std::out_of_range);
}

TEST(VectorTest, AnglesAgreeWithRotations) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180.0f);
    // A zero vector has no direction, and the angle formula would divide by its length, so 0 is
    // returned.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::forward), 0.0f);
    // In two dimensions the anticlockwise turn from right to up is positive, and the reverse is
    // negative.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);

    // A rotation by a about an axis is a signed angle of a about it.
    struct Case { float angle; Vector3 axis, v; };
    // Each v is perpendicular to its axis. For a tilted vector the angle between start and end
    // would be smaller than the turn itself, and the comparison with `angle` would not hold.
    const Case cases[] = {
        {90, Vector3::up, Vector3::forward}, {-40, Vector3::up, Vector3::forward},
        {30, Vector3::right, Vector3::up},   {-120, Vector3::forward, Vector3{1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Vector3 rotated = Quaternion::AngleAxis(c.angle, c.axis) * c.v;
        EXPECT_NEAR(Vector3::SignedAngle(c.v, rotated, c.axis), c.angle, 1e-3f);
    }
}

TEST(VectorTest, ProjectionAndReflection) {
    Vector3 v{3, 4, 0};
    // The length of the direction must not matter: 4 * 5 / 25 * 5 is still 4. A zero direction
    // would divide by zero, so `Project` gives zero for it and `ProjectOnPlane` returns the vector
    // unchanged.
    EXPECT_EQ(Vector3::Project(v, Vector3::up * 5), (Vector3{0, 4, 0}));
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up), (Vector3{3, 0, 0}));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero), v);
    // Reflection takes away twice the part along the normal: that part is -1, so y becomes -1 + 2
    // = 1.
    EXPECT_EQ(Vector3::Reflect(Vector3{1, -1, 0}, Vector3::up), (Vector3{1, 1, 0}));
}

TEST(VectorTest, MovesAndClampsStopAtTheLimit) {
    Vector3 from{0, 0, 0}, to{10, 0, 0};
    EXPECT_EQ(Vector3::MoveTowards(from, to, 3), (Vector3{3, 0, 0}));
    EXPECT_EQ(Vector3::MoveTowards(from, to, 30), to);
    // At the target the remaining distance is 0, and dividing by it to get a direction would give
    // NaN.
    EXPECT_EQ(Vector3::MoveTowards(to, to, 1), to);
    EXPECT_EQ(Vector2::MoveTowards(Vector2{}, Vector2{0, 4}, 1), Vector2::up);
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3{0, 0, 10}, 2), (Vector3{0, 0, 2}));
    // A vector already shorter than the limit stays as it is; clamping does not stretch it to the
    // limit.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3{0, 0, 1}, 2), (Vector3{0, 0, 1}));
    EXPECT_EQ(Vector3::Lerp(from, to, 1.5f), to);
    EXPECT_EQ(Vector3::LerpUnclamped(from, to, 1.5f), (Vector3{15, 0, 0}));
}

TEST(VectorTest, SmoothDampApproachesWithoutOvershooting) {
    Vector3 position{}, velocity{}, target{4, 0, -3};
    float lastDistance = Vector3::Distance(position, target);
    for (int frame = 0; frame < 120; ++frame) {
        position = Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        float distance = Vector3::Distance(position, target);
        // Progress is measured as distance, because the single components do not show whether the
        // path is direct. The small margin allows for float rounding once the position has
        // practically arrived.
        ASSERT_LE(distance, lastDistance + 1e-6f);
        lastDistance = distance;
    }
    EXPECT_LT(lastDistance, 0.01f);

    Vector3 fast{50, 0, 0};
    // At speed 50 a step of 0.1 seconds would go far beyond a target 1 away, so the result must be
    // the target itself and the velocity must be cleared.
    EXPECT_EQ(Vector3::SmoothDamp(Vector3::zero, Vector3::right, fast, 0.3f, Mathf::Infinity, 0.1f), Vector3::right);
    EXPECT_EQ(fast, Vector3::zero);

    // A speed cap of 2 covers at most 2 in a second.
    Vector3 capped{}, cappedVelocity{};
    for (int frame = 0; frame < 10; ++frame)
        capped = Vector3::SmoothDamp(capped, Vector3{100, 0, 0}, cappedVelocity, 0.25f, 2.0f, 0.1f);
    EXPECT_GT(capped.x, 1.0f);
    EXPECT_LE(capped.magnitude(), 2.0f);
}

// ---- Quaternion ----

TEST(QuaternionTest, PositiveRotationsFollowTheLeftHandedConvention) {
    struct Case { Quaternion rotation; Vector3 in, out; };
    // Rows that turn about two axes fix the order. With (0, 90, 90), right is rolled to up, and
    // the yaw about up then leaves it there. With (90, 90, 0), up is pitched to forward and then
    // yawed to right. The opposite order would give a different vector in both rows.
    const Case cases[] = {
        {Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right},
        {Quaternion::Euler(90, 0, 0), Vector3::up, Vector3::forward},
        {Quaternion::Euler(0, 0, 90), Vector3::right, Vector3::up},
        {Quaternion::AngleAxis(90, Vector3::up), Vector3::forward, Vector3::right},
        {Quaternion::AngleAxis(180, Vector3::up), Vector3::forward, Vector3::back},
        {Quaternion::Euler(0, 90, 90), Vector3::right, Vector3::up},     // roll first, then yaw
        {Quaternion::Euler(90, 90, 0), Vector3::up, Vector3::right},     // pitch, then yaw
        {Quaternion::identity, Vector3{1, 2, 3}, Vector3{1, 2, 3}},
        {Quaternion{}, Vector3{1, 2, 3}, Vector3{1, 2, 3}},             // default is identity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_TRUE(Near(c.rotation * c.in, c.out));
    }
}

TEST(QuaternionTest, EulerIsRollThenPitchThenYaw) {
    const Vector3 angles[] = {{30, 45, 60}, {-20, 170, 5}, {90, 30, 40}, {400, -50, 10}};
    for (Vector3 e : angles) {
        SCOPED_TRACE(e);
        // The right-hand factor of a product acts on the vector first, so roll about z stands last
        // in the expression although it is applied first.
        Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                              Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), composed));
    }
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    // The set includes pitches of exactly 90 and -90, where yaw and roll turn about the same line,
    // angles beyond a full turn, and a tiny negative pitch that has to be moved into the range
    // from 0 to below 360.
    const Vector3 angles[] = {
        {0, 0, 0},    {30, 45, 60},  {350, 10, 20},   {10, 200, 300}, {89.9f, 10, 20}, {90, 30, 0},
        {90, 30, 40}, {-90, 30, 40}, {270, 10, 5},    {100, 0, 0},    {-45, 200, -30}, {0, 180, 0},
        {180, 0, 0},  {45, 0, 180},  {-0.0001f, 0, 0}, {720, -720, 1e-3f},
    };
    for (Vector3 e : angles) {
        SCOPED_TRACE(e);
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The rotation is compared and not the three angles, because several triples describe the
        // same turn: (100, 0, 0) comes back as (80, 180, 180).
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q)) << "came back as " << back;
    }
}

TEST(QuaternionTest, EulerAnglesGiveTheCanonicalTriple) {
    struct Case { Vector3 in, out; };
    // Straight up or down only a combination of yaw and roll can be recovered, so roll is set to
    // 0. At pitch 90 the yaw becomes 30 - 40 = -10, shown as 350; at -90 it becomes 30 + 40 = 70.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch kept within 90 of level
        {{90, 30, 40}, {90, 350, 0}},   // looking straight up: all the turn goes on yaw
        {{-90, 30, 40}, {270, 70, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // The tolerance is wider than the default because recovering a pitch close to 90 from a
        // float quaternion loses precision.
        EXPECT_TRUE(Near(Quaternion::Euler(c.in).eulerAngles(), c.out, 2e-3f));
    }
}

TEST(QuaternionTest, LookRotationFacesTheDirectionAndKeepsUp) {
    // None of these directions is parallel to up, so the expected right vector from the cross
    // product below has a length and can be normalised.
    const Vector3 directions[] = {
        Vector3::right, Vector3::back, Vector3::left, Vector3{1, 1, 1}, Vector3{0, -1, 1}, Vector3{3, 0, -4},
    };
    for (Vector3 dir : directions) {
        SCOPED_TRACE(dir);
        Quaternion q = Quaternion::LookRotation(dir);
        EXPECT_TRUE(IsUnitQuaternion(q));
        EXPECT_TRUE(Near(q * Vector3::forward, dir.normalized()));
        EXPECT_TRUE(Near(q * Vector3::right, Vector3::Cross(Vector3::up, dir).normalized()));  // stays level
        EXPECT_GT((q * Vector3::up).y, 0.0f);
    }
    Quaternion toRight = Quaternion::LookRotation(Vector3::right);
    EXPECT_TRUE(Near(toRight * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(toRight * Vector3::up, Vector3::up));

    // The second argument picks the roll: the view still goes forward, but the local up now points
    // right.
    Quaternion rolled = Quaternion::LookRotation(Vector3::forward, Vector3::right);
    EXPECT_TRUE(Near(rolled * Vector3::forward, Vector3::forward));
    EXPECT_TRUE(Near(rolled * Vector3::up, Vector3::right));
}

TEST(QuaternionTest, LookRotationDegenerateInputsStayValid) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    struct Case { Vector3 forward, up; };
    // In each row up is zero or lies along the view direction, so their cross product is zero and
    // gives no right vector. Some other axis must be chosen. Only the facing is checked, since the
    // roll is then arbitrary.
    const Case cases[] = {
        {Vector3::up, Vector3::up}, {Vector3::down, Vector3::up}, {Vector3{0, 5, 0}, Vector3{0, -2, 0}},
        {Vector3::right, Vector3::zero}, {Vector3::back, Vector3::back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward);
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(IsUnitQuaternion(q));
        EXPECT_TRUE(Near(q * Vector3::forward, c.forward.normalized()));
    }
}

TEST(QuaternionTest, FromToRotationTakesOneDirectionOntoTheOther) {
    struct Case { Vector3 from, to; };
    // Exactly opposite directions have a zero cross product and so no unique axis; any
    // perpendicular axis does, which is why only the end direction is tested. Equal directions of
    // different length must give a valid result as well.
    const Case cases[] = {
        {Vector3::forward, Vector3::right}, {Vector3::up, Vector3{1, 1, 0}}, {Vector3::forward, Vector3::back},
        {Vector3::right, Vector3::left},    {Vector3{2, 2, 2}, Vector3{1, 1, 1}}, {Vector3{1, 2, 3}, Vector3{-3, 0.5f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(IsUnitQuaternion(q));
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()));
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    for (Quaternion q : {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-80, 170, 5), Quaternion::identity}) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
        Vector3 v{1, -2, 3};
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    }
    Quaternion a = Quaternion::Euler(0, 30, 0), b = Quaternion::Euler(20, 0, 0);
    Vector3 v{1, 2, 3};
    // Multiplying rotations first must equal applying them one by one, with b acting before a.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
}

TEST(QuaternionTest, InterpolationTurnsTheShortWay) {
    Quaternion from = Quaternion::identity, to = Quaternion::Euler(0, 90, 0);
    // All four signs are flipped, which is the same rotation. Its dot product with the identity is
    // about -0.707, so interpolating without first negating one side would turn the long way,
    // through 270 degrees instead of 90.
    Quaternion negatedTo{-to.x, -to.y, -to.z, -to.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, negatedTo, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Away from the middle this tells true spherical interpolation from a normalised straight
    // blend. The two agree at 0.5, and that is the only inner point where `Lerp` is checked.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 2.0f), to));
    // Unclamped, a factor of 2 carries the 90 degree turn on to 180, whereas the clamped version
    // above stops at `to`.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(from, to, 2.0f), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, negatedTo, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, -1.0f), from));
    // Nearly equal rotations must not divide by a vanishing sine.
    Quaternion close = Quaternion::Euler(0, 1e-4f, 0);
    EXPECT_TRUE(IsUnitQuaternion(Quaternion::Slerp(from, close, 0.5f)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(to, to, 0.3f), to));

    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0)));
    // The limit of 200 is more than the 90 degrees left, so the turn ends on the target instead of
    // passing it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 200), to));
}

TEST(QuaternionTest, AngleAndAxis) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20.0f, 1e-3f);
    // The zero must be exact. Near a dot product of 1 the arc cosine is so steep that a tiny
    // rounding error would otherwise show up as a visible angle between equal rotations.
    EXPECT_EQ(Quaternion::Angle(Quaternion::Euler(1, 2, 3), Quaternion::Euler(1, 2, 3)), 0.0f);

    float angle = -1;
    Vector3 axis;
    // The axis is given with length 2 and comes back with length 1, so it has to be normalised
    // before use or the quaternion would not be a unit one.
    Quaternion::AngleAxis(70, Vector3{0, 0, -2}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::back));
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    // No turn has no axis of its own, yet the caller must still get a unit vector and not zero or
    // NaN.
    EXPECT_EQ(axis.sqrMagnitude(), 1.0f);

    // A zero axis and an all-zero quaternion have no length to divide by. They count as no
    // rotation, so the fault does not spread through later products as NaN.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion{0, 0, 0, 0}.normalized(), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(Quaternion{0, 0, 0, 0}), Quaternion::identity));
    EXPECT_TRUE(Quaternion::Euler(0, 90, 0) == Quaternion::AngleAxis(90, Vector3::up));
}

// ---- Matrix4x4 ----

TEST(MatrixTest, TRSScalesThenRotatesThenTranslates) {
    Vector3 pos{1, -2, 5}, scale{2, 3, 0.5f};
    Quaternion rot = Quaternion::Euler(20, -35, 50);
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)));
    for (Vector3 p : {Vector3::zero, Vector3{1, 0, 0}, Vector3{-3, 2, 7}}) {
        SCOPED_TRACE(p);
        // Scaling comes first, along the object's own axes. Rotating first would stretch it along
        // the parent's axes and shear it.
        Vector3 expected = rot * Vector3::Scale(p, scale) + pos;
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected));
        // `MultiplyPoint` also divides by w. For a matrix without perspective w is 1, so it must
        // agree with the shorter version.
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected));
        // A direction has no place, so the translation must not be added.
        EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(p, scale)));
    }
    // Column-major: translation in the last column.
    EXPECT_EQ(m.m[12], pos.x);
    // Arguments are row, then column, so this is flat element 13. The transpose turns the last
    // column into the last row, hence (3, 2) for z.
    EXPECT_EQ(m(1, 3), pos.y);
    EXPECT_EQ(m.GetPosition(), pos);
    EXPECT_EQ(m.transpose()(3, 2), pos.z);
    // Rotation does not change volume, so the determinant is just the product of the scales, 2 * 3
    // * 0.5 = 3.
    EXPECT_NEAR(m.determinant(), 2 * 3 * 0.5f, 1e-4f);
}

TEST(MatrixTest, ColumnsAndRows) {
    Matrix4x4 m = Matrix4x4::zero;
    m.SetColumn(1, Vector4{1, 2, 3, 4});
    m.SetRow(3, Vector4{5, 6, 7, 8});
    // The column and the row cross at element (3, 1). The row is written later, so its 6 replaces
    // the column's 4.
    EXPECT_EQ(m.GetColumn(1), (Vector4{1, 2, 3, 6}));
    EXPECT_EQ(m.GetRow(3), (Vector4{5, 6, 7, 8}));
    EXPECT_EQ(m(2, 1), 3.0f);
    EXPECT_EQ(Matrix4x4{}, Matrix4x4::identity);
    EXPECT_EQ((Matrix4x4::identity * Vector4{1, 2, 3, 4}), (Vector4{1, 2, 3, 4}));
}

TEST(MatrixTest, InverseTimesMatrixIsIdentity) {
    // The rows cover a mirrored scale with a negative determinant and a perspective matrix, whose
    // last row is not (0, 0, 0, 1), so an inverse made only for affine matrices would fail.
    const Matrix4x4 matrices[] = {
        Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 60, 90), {1, 2, 0.5f}),
        Matrix4x4::TRS({-5, 0, 8}, Quaternion::Euler(0, 180, 0), {-1, 1, 1}),
        Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
        Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 100),
        Matrix4x4::WorldToCamera({10, 2, -3}, Quaternion::Euler(15, 200, 0)),
    };
    for (const Matrix4x4& m : matrices) {
        SCOPED_TRACE(testing::Message() << m);
        EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity));
        EXPECT_TRUE(NearMatrix(m * m.inverse(), Matrix4x4::identity));
    }
    // Singular: a flattened axis has no inverse.
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    // The determinant is exactly 0 here, and dividing by it would fill the inverse with infinities
    // or NaN. The zero matrix is returned instead, which callers can test for.
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero);
}

TEST(MatrixTest, PerspectiveMapsNearAndFarToTheDepthRange) {
    const float fov = 60, aspect = 2, zNear = 0.5f, zFar = 200;
    Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Half the visible height at the near plane: 0.5 * tan(30°), about 0.289. A point at that
    // height must land exactly on the upper edge, y = 1.
    float halfHeight = zNear * std::tan(fov * Mathf::Deg2Rad / 2);
    struct Case { Vector3 view, clip; };
    // View space looks along -z, and depth runs from -1 at the near plane to 1 at the far one. In
    // the last row a point four times as far and four times as large lands on the same corner; its
    // depth is not proportional to distance, so it is taken from a point on the axis.
    const Case cases[] = {
        {{0, 0, -zNear}, {0, 0, -1}},
        {{0, 0, -zFar}, {0, 0, 1}},
        {{0, halfHeight, -zNear}, {0, 1, -1}},
        {{-halfHeight * aspect, 0, -zNear}, {-1, 0, -1}},
        {{halfHeight * aspect * 4, halfHeight * 4, -zNear * 4}, {1, 1, p.MultiplyPoint({0, 0, -zNear * 4}).z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.clip));
    }

    // Here near is 1 and far is 11, and there is no perspective: the edges map to 1 or -1 at any
    // depth.
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({4, -3, -1}), {1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, -11}), {0, 0, 1}));
}

TEST(MatrixTest, CameraSeesWhatIsInFrontAlongMinusZ) {
    // A camera at the origin turned to face +x sees a point 5 ahead straight down -z.
    Matrix4x4 view = Matrix4x4::WorldToCamera(Vector3::zero, Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(Near(view.MultiplyPoint3x4({5, 0, 0}), {0, 0, -5}));
    EXPECT_TRUE(Near(view.MultiplyPoint3x4({5, 1, 0}), {0, 1, -5}));

    // The camera stands at z = -10 facing +z, so the origin is 10 ahead, between the planes at 1
    // and 100, and must fall strictly inside the depth range.
    Matrix4x4 behind = Matrix4x4::WorldToCamera({0, 0, -10}, Quaternion::identity);
    Vector3 clip = (Matrix4x4::Perspective(60, 1, 1, 100) * behind).MultiplyPoint(Vector3::zero);
    EXPECT_NEAR(clip.x, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y, 0.0f, 1e-5f);
    EXPECT_GT(clip.z, -1.0f);
    EXPECT_LT(clip.z, 1.0f);

    // Unlike `WorldToCamera`, this matrix goes from the object to the world and faces along +z:
    // the local point 10 ahead of the eye at (1, 2, 3) is the target (1, 2, 13).
    Matrix4x4 look = Matrix4x4::LookAt({1, 2, 3}, {1, 2, 13}, Vector3::up);
    EXPECT_TRUE(Near(look.MultiplyPoint3x4({0, 0, 10}), {1, 2, 13}));
    Matrix4x4 lookRight = Matrix4x4::LookAt(Vector3::zero, {4, 0, 0}, Vector3::up);
    EXPECT_TRUE(Near(lookRight.MultiplyVector(Vector3::forward), Vector3::right));
}

TEST(MatrixTest, DecomposesATRSMatrix) {
    struct Case { Vector3 pos; Quaternion rot; Vector3 scale; };
    // Scale is read from the lengths of the columns and rotation from their directions, so very
    // uneven scales such as 0.01 beside 100 must not disturb the rotation.
    const Case cases[] = {
        {{1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 1, 1}},
        {{0, -4, 0}, Quaternion::Euler(-60, 135, 80), {2, 0.5f, 3}},
        {{5, 5, 5}, Quaternion::Euler(0, 90, 0), {0.01f, 100, 1}},
        {{0, 0, 0}, Quaternion::Euler(30, 60, 0), {2, 1, 0}},  // flattened: forward rebuilt from the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        Matrix4x4 m = Matrix4x4::TRS(c.pos, c.rot, c.scale);
        EXPECT_EQ(m.GetPosition(), c.pos);
        EXPECT_TRUE(SameRotation(m.rotation(), c.rot));
        EXPECT_TRUE(Near(m.lossyScale(), c.scale, 1e-3f));
    }
    // A mirrored matrix comes apart into parts that rebuild it.
    for (Vector3 mirror : {Vector3{-1, 1, 1}, Vector3{1, 1, -2}, Vector3{2, -3, 4}}) {
        SCOPED_TRACE(mirror);
        Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(20, 40, 60), mirror);
        // Only the rebuilt matrix is compared. A mirroring can be put on any one axis if the
        // rotation is changed to match, so the parts themselves need not equal those that went in.
        EXPECT_TRUE(NearMatrix(Matrix4x4::TRS(m.GetPosition(), m.rotation(), m.lossyScale()), m));
    }
}

// ---- Colours ----

TEST(ColorTest, HsvConversions) {
    struct Case { float h, s, v; Color rgb; };
    // The lowest channel is v * (1 - s): for (0.5, 0.5, 0.8) that is 0.4, and hue 0.5 puts green
    // and blue at the full 0.8. Hue is periodic, so 1 is red again and -0.5 is the same as 0.5.
    const Case cases[] = {
        {0, 1, 1, Color::red},          {1.0f / 3, 1, 1, Color::green},       {2.0f / 3, 1, 1, Color::blue},
        {1.0f / 6, 1, 1, {1, 1, 0}},    {1, 1, 1, Color::red},                {0.5f, 0.5f, 0.8f, {0.4f, 0.8f, 0.8f}},
        {0.25f, 0, 0.3f, {0.3f, 0.3f, 0.3f}}, {5.0f / 6, 1, 0.5f, {0.5f, 0, 0.5f}},
        {-1e-9f, 1, 1, Color::red},     {-0.5f, 1, 1, Color::cyan},  // hue wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ' ' << c.s << ' ' << c.v);
        EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb);
    }
    // The last argument decides whether values above 1 survive: false clamps red to 1, while the
    // default keeps 2 for bright light colours.
    EXPECT_EQ(Color::HSVToRGB(0, 1, 2, false), Color::red);
    EXPECT_EQ(Color::HSVToRGB(0, 1, 2), (Color{2, 0, 0}));

    // Grey and black have no hue, and black has no saturation either, so both would divide by zero
    // if not treated apart. (0.9, 0.1, 0.3) has a negative raw hue, -0.25 / 6, and must be raised
    // by 1 to about 0.958.
    for (Color c : {Color{0.2f, 0.4f, 0.6f}, Color{0.9f, 0.1f, 0.3f}, Color{1, 0.5f, 0}, Color::gray, Color::black,
                    Color{0.1f, 0.8f, 0.79f}}) {
        SCOPED_TRACE(c);
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c, h, s, v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
        EXPECT_EQ(Color::HSVToRGB(h, s, v), c);
    }
}

TEST(ColorTest, BytesRoundAndClamp) {
    struct Case { float in; uint8_t out; };
    // 0.5 * 255 is 127.5, which rounds to 128, and 0.25 * 255 is 63.75, which gives 64. Values
    // outside 0..1 are clamped, and NaN has to be caught before the cast to a byte.
    const Case cases[] = {{0, 0}, {1, 255}, {0.5f, 128}, {0.25f, 64}, {1.2f, 255}, {-0.1f, 0}, {kNaN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ToColor32(Color{c.in, c.in, c.in, c.in}), (Color32{c.out, c.out, c.out, c.out}));
    }
    // Every byte value must survive the trip to float and back; cutting off instead of rounding
    // could lose one step for some of them.
    for (int i = 0; i < 256; ++i) {
        auto b = static_cast<uint8_t>(i);
        Color32 c{b, b, b, b};
        ASSERT_EQ(ToColor32(ToColor(c)), c);
    }
}

TEST(ColorTest, HtmlColours) {
    // One variable is reused for all the good inputs, so a channel that the parser forgets to
    // write would show the value of the call before.
    Color c;
    ASSERT_TRUE(ParseHtmlColor("#FF8000", c));
    EXPECT_EQ(c, (Color{1, 128 / 255.0f, 0, 1}));
    ASSERT_TRUE(ParseHtmlColor("#FF800080", c));
    EXPECT_EQ(c, (Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
    ASSERT_TRUE(ParseHtmlColor("#ff8000", c));
    EXPECT_EQ(c, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(c.a, 1.0f);  // no alpha digits means opaque, not the alpha left from before

    // Only # followed by exactly six or eight hex digits is accepted. Short forms, spaces at
    // either end, a missing # and a stray letter after valid digits are all refused.
    for (const char* bad : {"FF8000", "#GG0000", "#FFF", "#FFFF", "", "#", "#FF80000", "#FF8000 ", " #FF8000",
                            "#FF80008G", "FF800080", "XFF8000", "#FF800080FF"}) {
        SCOPED_TRACE(bad);
        // Starts from a known colour to show that a failed parse leaves the caller's value alone,
        // even when the first digits were readable.
        Color untouched = Color::cyan;
        EXPECT_FALSE(ParseHtmlColor(bad, untouched));
        EXPECT_EQ(untouched, Color::cyan);
    }

    EXPECT_EQ(ToHtmlRGB(Color{1, 0.5f, 0}), "FF8000");
    EXPECT_EQ(ToHtmlRGBA(Color{0, 171 / 255.0f, 1, 0}), "00ABFF00");
    // Channels are clamped before printing: 2 becomes FF and -1 becomes 00. 0.1 * 255 is 25.5,
    // which rounds to 26, or 1A.
    EXPECT_EQ(ToHtmlRGB(Color{2, -1, 0.1f}), "FF001A");
    ASSERT_TRUE(ParseHtmlColor("#" + ToHtmlRGBA(Color{0.2f, 0.4f, 0.6f, 0.8f}), c));
    // Compared as bytes, since two hex digits per channel cannot carry the full float.
    EXPECT_EQ(ToColor32(c), ToColor32(Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST(ColorTest, ArithmeticAndBlending) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, -1.0f), Color::black);
    // Alpha is blended like the other channels, so halfway from clear to white is half
    // transparent.
    EXPECT_EQ(Color::Lerp(Color::clear, Color::white, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red.grayscale(), 0.299f);
    EXPECT_EQ(Color::red * Color::yellow, Color::red);
    // Addition does not clamp and includes alpha, so two opaque colours sum to an alpha of 2.
    EXPECT_EQ(Color::red + Color::green, (Color{1, 1, 0, 2}));
    EXPECT_EQ((Color{0.5f, 0.5f, 0.5f}).a, 1.0f);
    EXPECT_NE((Color{1, 1, 1, 0}), Color::white);
}

// ---- Rect and Bounds ----

TEST(RectTest, ContainsMinEdgesButNotMaxEdges) {
    // The numbers are x, y, width and height, so the rectangle spans 10 to 40 across and 20 to 60
    // down the other axis.
    Rect r{10, 20, 30, 40};
    struct Case { Vector2 p; bool inside; };
    // Leaving out the maximum edges means that a point on the border between two adjoining
    // rectangles belongs to only one of them.
    const Case cases[] = {
        {{10, 20}, true},  {{25, 40}, true},   {{40, 40}, false}, {{25, 60}, false},
        {{39.99f, 59.99f}, true}, {{9.99f, 30}, false}, {{40, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(r.Contains(c.p), c.inside);
    }
    EXPECT_EQ(r.center(), (Vector2{25, 40}));
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
}

TEST(RectTest, TouchingRectsDoNotOverlap) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.Overlaps(Rect{5, 5, 10, 10}));
    EXPECT_TRUE(r.Overlaps(Rect{2, 2, 1, 1}));
    // The two share the line x = 10 and no area, which does not count as an overlap. A rectangle
    // lying wholly inside another, as above, does.
    EXPECT_FALSE(r.Overlaps(Rect{10, 0, 5, 5}));
    EXPECT_FALSE(r.Overlaps(Rect{0, -5, 10, 5}));
    EXPECT_FALSE(r.Overlaps(Rect{20, 20, 1, 1}));
}

TEST(BoundsTest, EncapsulateGrowsToFit) {
    // The two arguments are the centre and the half-size. This starts as a single point at the
    // origin, and that point stays part of the result: the minimum z of 0 comes from it.
    Bounds b{Vector3::zero, Vector3::zero};
    b.Encapsulate(Vector3{2, -1, 0});
    b.Encapsulate(Vector3{-1, 3, 4});
    EXPECT_EQ(b.min(), (Vector3{-1, -1, 0}));
    EXPECT_EQ(b.max(), (Vector3{2, 3, 4}));
    EXPECT_EQ(b.center, (Vector3{0.5f, 1, 2}));

    // This factory takes the full size instead, so a size of 2 around x = 10 reaches from 9 to 11
    // and only the maximum x grows.
    b.Encapsulate(Bounds::FromCenterSize({10, 0, 2}, {2, 2, 2}));
    EXPECT_EQ(b.max(), (Vector3{11, 3, 4}));
    EXPECT_EQ(b.min(), (Vector3{-1, -1, 0}));
    b.Encapsulate(Bounds{{0, 0, 1}, {0.5f, 0.5f, 0.5f}});  // already inside: no change
    EXPECT_EQ(b.size(), (Vector3{12, 4, 4}));

    // The amount is added to the full size, so each side moves out by 1 and 12 becomes 14.
    b.Expand(2);
    EXPECT_EQ(b.size(), (Vector3{14, 6, 6}));
    EXPECT_EQ(Bounds::FromMinMax({0, 0, 0}, {2, 4, 6}), (Bounds{{1, 2, 3}, {1, 2, 3}}));
}

TEST(BoundsTest, ContainmentAndDistance) {
    Bounds b = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
    struct Case { Vector3 p; bool inside; Vector3 closest; float sqrDistance; };
    // Unlike `Rect`, bounds include their maximum corner. Distance is squared and measured to the
    // closest point: (4, 5, 2) is 2 and 3 beyond the box, so 4 + 9 = 13. Points inside are their
    // own closest point, at distance 0.
    const Case cases[] = {
        {{1, 1, 1}, true, {1, 1, 1}, 0},   {{2, 2, 2}, true, {2, 2, 2}, 0},  {{3, 1, 1}, false, {2, 1, 1}, 1},
        {{-1, -1, 1}, false, {0, 0, 1}, 2}, {{4, 5, 2}, false, {2, 2, 2}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(b.Contains(c.p), c.inside);
        EXPECT_EQ(b.ClosestPoint(c.p), c.closest);
        EXPECT_FLOAT_EQ(b.SqrDistance(c.p), c.sqrDistance);
    }
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 0, 0}, {3, 1, 1})));  // touching
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({1, 1, 1}, {5, 5, 5})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.1f, 0, 0}, {3, 1, 1})));
}

}  // namespace
}  // namespace kv
