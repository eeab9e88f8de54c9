/*
 * Implements the longer calculations of the math types: damped motion, rotations, 4x4 matrices,
 * colour conversion and text output. Angles are passed and returned in degrees. The rotation code
 * is layered: a matrix's scale is measured against its rotation, which comes from LookRotation,
 * which in turn uses FromBasis or, when up is of no use, FromToRotation. Degenerate input such as
 * a zero direction or a singular matrix gets a fixed result instead of a division by zero. Nothing
 * is kept between calls; damping stores its velocity in the caller's variable.
 */
#include "platform/math.h"

#include <ostream>

namespace kv {

namespace {

bool IsZero(Vector3 v) { return v.normalized().sqrMagnitude() == 0.0f; }

// The rotation whose right, up and forward are the given orthonormal columns.
Quaternion FromBasis(Vector3 x, Vector3 y, Vector3 z) {
    // The diagonal tells which quaternion component is large enough to divide by. In each branch s
    // is four times that component. No rotation has trace 3, so s is 4 and w is 1; a half turn
    // about x has diagonal 1, -1, -1, so s is 4 and x is 1.
    float m00 = x.x, m11 = y.y, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Divide by the largest component so the result stays accurate for any rotation.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return q.normalized();
}

// Degrees into 0..360; a tiny negative angle must not round up to 360.
float Wrap360(double degrees) {
    // fmod keeps the sign of its argument: -450 gives -90, which becomes 270 below.
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    auto f = static_cast<float>(r);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

}  // namespace

namespace Mathf {

// Scales up, rounds to a whole number and scales back: 3.14159 with 2 digits becomes 314.159, then
// 314, then 3.14.
double RoundTo(double value, int digits) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    digits = Clamp(digits, 0, 15);
    // The negated comparison is also true for NaN, and infinity is returned unchanged too.
    if (!(std::abs(value) < 1e16)) return value;  // already whole, or NaN
    double scale = kPow10[digits];
    return detail::RoundHalfEven(value * scale) / scale;
}

// Moves like a critically damped spring. The caller must keep currentVelocity and pass it back on
// the next call, or the motion loses its momentum.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Keeps the division below away from zero.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Cheap, accurate approximation of exp(-x) for the spring's decay.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The real goal is kept for the overshoot test, because target is about to be moved closer.
    float originalTo = target;
    // Limits speed by pretending the goal is nearer. From 0 to 100 with maxSpeed 10 and smoothTime
    // 0.5, maxChange is 5, so the spring pulls towards 5.
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Both sides agree when the result has passed the goal in the direction of travel: going from
    // 0 to 10, an output of 10.2 makes both true and is set to 10.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        // Would pass the target: stop on it. Velocity is zero, not 0/deltaTime (NaN at dt 0).
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // Replaces the target by the equivalent angle nearest to current: from 350 to 10 it aims at
    // 370. The result is therefore not wrapped into 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Mathf

// Same spring as the scalar version, but the limit applies to the length of the offset, not to
// each component, so the direction is kept.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    Vector3 change = current - target;
    float sqrMag = change.sqrMagnitude();
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    target = current - change;
    Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot product means the output lies beyond the goal as seen from current.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = {};
    }
    return output;
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = normalized();
    Vector3 v{q.x, q.y, q.z};
    // s is never negative, so the angle lies in 0..360; a negative w gives more than 180.
    float s = v.magnitude();
    // atan2 keeps small angles accurate where acos(w) would not.
    angle = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    // Without a rotation the axis is undefined, so right stands in for it.
    axis = s > 1e-20f ? v / s : Vector3::right;
}

// Returns pitch, yaw and roll in x, y and z, each wrapped into 0..360. Works in double to limit
// the rounding error in the matrix entries.
Vector3 Quaternion::eulerAngles() const {
    Quaternion n = normalized();
    double x = n.x, y = n.y, z = n.z, w = n.w;
    // The rotation matrix entries that R = Ry * Rx * Rz pins down.
    double m00 = 1.0 - 2.0 * (y * y + z * z);
    double m02 = 2.0 * (x * z + w * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double m12 = 2.0 * (y * z - w * x);
    double m20 = 2.0 * (x * z - w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    // m10 and m11 are the sine and cosine of roll, both times the cosine of pitch, so their length
    // is that cosine. It is not negative, which keeps pitch within -90..90; -30 is then returned
    // as 330.
    double cosPitch = std::hypot(m10, m11);
    double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    // Near straight up or down, yaw and roll turn about the same axis and their split
    // is noise: give all of it to yaw.
    if (cosPitch > 1e-4) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // With roll taken as zero, m00 is the cosine of yaw and m20 is minus its sine.
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    return {Wrap360(pitch * kToDeg), Wrap360(yaw * kToDeg), Wrap360(roll * kToDeg)};
}

// Forward is matched exactly, while up only settles the roll and need not be at right angles to
// it. A zero forward gives identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.normalized();
    if (IsZero(z)) return identity;
    // The length of this cross product is the sine of the angle between up and forward, so it
    // vanishes when they are parallel or up is zero.
    Vector3 x = Vector3::Cross(up.normalized(), z);
    float xMag = x.magnitude();
    if (xMag < 1e-6f) return FromToRotation(Vector3::forward, z);  // up gives no roll to keep
    x = x / xMag;
    return FromBasis(x, Vector3::Cross(z, x), z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (IsZero(a) || IsZero(b)) return identity;
    float d = Vector3::Dot(a, b);
    // For opposite directions both the cross product and 1 + d approach zero, leaving nothing to
    // normalise below.
    if (d < -1.0f + 1e-6f) {
        // Opposite: any axis at right angles does; pick one that is not along a.
        Vector3 axis = Vector3::Cross(Vector3::right, a);
        // When a itself runs along x, the first cross product vanishes and up is used instead.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine and normalising halves the angle. From x to y, c is (0, 0, 1) and d
    // is 0, so (0, 0, 1, 1) normalised is a quarter turn about z.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    // A quaternion and its negative are the same rotation; flipping b makes the blend take the
    // shorter way round.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    // Half the angle between them from chord lengths: accurate even when they are close.
    Vector4 diff{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    Vector4 sum{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    // For unit quaternions the two lengths are twice the sine and twice the cosine of half of
    // theta.
    float theta = 2.0f * std::atan2(diff.magnitude(), sum.magnitude());
    float sinTheta = std::sin(theta);
    // These linear weights remain when the rotations nearly coincide, where the sine formula would
    // divide by almost zero. t is not clamped, so values outside 0..1 extrapolate.
    float wa = 1.0f - t, wb = t;
    if (sinTheta > 1e-6f) {
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

namespace {

// The adjugate and determinant, worked in double so near-singular matrices keep precision.
struct Cofactors {
    double c[16];
    double det;
};

// The entries come out already transposed, so dividing them by det gives the inverse directly. For
// a diagonal of 2, 4, 5, 1, inv[0] is 20 and det is 40, which gives 0.5, the inverse of 2.
Cofactors ComputeCofactors(const Matrix4x4& mat) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = mat.m[i];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    Cofactors out{};
    for (int i = 0; i < 16; ++i) out.c[i] = inv[i];
    // Expands along one line of the matrix, reusing four cofactors computed above.
    out.det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    return out;
}

}  // namespace

// A tiny determinant can become 0 in float although inverse(), which tests the double, still
// succeeds.
float Matrix4x4::determinant() const { return static_cast<float>(ComputeCofactors(*this).det); }

Matrix4x4 Matrix4x4::inverse() const {
    Cofactors cf = ComputeCofactors(*this);
    // A singular matrix yields the zero matrix, so callers can test for that. The comparison is
    // exact: a nearly singular matrix is still inverted.
    if (cf.det == 0.0 || !std::isfinite(cf.det)) return zero;
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(cf.c[i] / cf.det);
    return r;
}

Quaternion Matrix4x4::rotation() const {
    Vector3 c0 = ToVector3(GetColumn(0)), c1 = ToVector3(GetColumn(1)), c2 = ToVector3(GetColumn(2));
    // A zero scale flattens one column; rebuild it from the other two.
    Vector3 forward = IsZero(c2) ? Vector3::Cross(c0, c1) : c2;
    // The x column needs no such repair, because LookRotation works out its own. If too little is
    // left to rebuild from, LookRotation's fallbacks apply.
    Vector3 up = IsZero(c1) ? Vector3::Cross(c2, c0) : c1;
    return Quaternion::LookRotation(forward, up);
}

// Measures each column along the matching axis of the rotation, which keeps a sign for mirrored
// matrices. The sign may change axis: a scale of (1, 1, -3) reads back as (-1, 1, 3), because the
// rotation follows the z column.
Vector3 Matrix4x4::lossyScale() const {
    Quaternion r = rotation();
    return {Vector3::Dot(ToVector3(GetColumn(0)), r * Vector3::right),
            Vector3::Dot(ToVector3(GetColumn(1)), r * Vector3::up),
            Vector3::Dot(ToVector3(GetColumn(2)), r * Vector3::forward)};
}

// Maps depth so that, after division by w, the near plane is -1 and the far plane 1. With planes 1
// and 3, z = -1 gives -1/1 and z = -3 gives 3/3.
Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float zNear, float zFar) {
    float cotangent = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    float deltaZ = zNear - zFar;
    Matrix4x4 r = zero;
    r(0, 0) = cotangent / aspect;
    r(1, 1) = cotangent;
    r(2, 2) = (zFar + zNear) / deltaZ;
    r(2, 3) = 2.0f * zNear * zFar / deltaZ;
    // Puts -z into w, which makes distant things smaller; points in front of the camera have
    // negative z in view space.
    r(3, 2) = -1.0f;
    return r;
}

// Maps the box to -1..1 on each axis without a perspective divide: with left 0 and right 10, x = 0
// lands on -1 and x = 10 on 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// Gives the placement of an object at from whose z axis points at to, not a view matrix;
// WorldToCamera makes that. If both points coincide, the rotation is identity.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

// Applied right to left: move, unrotate, flip. A point 5 units ahead of the camera ends at z = -5,
// the side Perspective expects.
Matrix4x4 Matrix4x4::WorldToCamera(Vector3 position, Quaternion rotation) {
    // Into the camera's local space, then flip z: cameras look along -z in view space.
    return Scale({1.0f, 1.0f, -1.0f}) * Rotate(Quaternion::Inverse(rotation)) * Translate(-position);
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color c{v, v, v, 1.0f};
    if (s != 0.0f) {
        // Hue wraps around, so 1.25 equals 0.25. That gives h6 = 1.5, sector 1 and f = 0.5, and at
        // full s and v the colour (0.5, 1, 0).
        float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
        int sector = static_cast<int>(std::floor(h6));
        float f = h6 - static_cast<float>(sector);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (sector % 6) {  // a hue of exactly 1 is sector 6, red again
            case 0: c = {v, t, p}; break;
            case 1: c = {q, v, p}; break;
            case 2: c = {p, v, t}; break;
            case 3: c = {p, q, v}; break;
            case 4: c = {t, p, v}; break;
            default: c = {v, p, q}; break;
        }
    }
    // With hdr set, a v above 1 passes through unclamped.
    if (!hdr) c = {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), 1.0f};
    return c;
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    float max = rgb.maxColorComponent();
    float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys and black have no hue; returning 0 also avoids dividing by a zero delta.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    // Hue is counted in sixths from the strongest channel: red at 0, green at 2, blue at 4. (0.5,
    // 1, 0) gives 2 - 0.5 = 1.5, which is 0.25 of the circle.
    if (max == rgb.r) h = (rgb.g - rgb.b) / delta;
    else if (max == rgb.g) h = 2.0f + (rgb.b - rgb.r) / delta;
    else h = 4.0f + (rgb.r - rgb.g) / delta;
    h /= 6.0f;
    // Reds with more blue than green come out negative: (1, 0, 0.5) gives about -0.083 and then
    // 0.917.
    if (h < 0.0f) h += 1.0f;
    // A tiny negative hue plus 1 can round to exactly 1, which has to read as 0.
    if (h >= 1.0f) h -= 1.0f;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
}

}  // namespace

// Accepts "#RRGGBB" and "#RRGGBBAA" in either letter case. On failure color is left untouched.
bool ParseHtmlColor(std::string_view text, Color& color) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts opaque, for the form without an alpha pair.
    uint8_t bytes[4] = {0, 0, 0, 255};
    // Seven characters give three rounds and nine give four, so the second digit stays within the
    // text.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[i * 2 + 1]), lo = HexDigit(text[i * 2 + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    color = ToColor(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
    return true;
}

// Writes upper-case digits without a leading '#', which ParseHtmlColor requires.
std::string ToHtmlRGB(Color color) {
    Color32 c = ToColor32(color);
    std::string out;
    AppendHexByte(out, c.r);
    AppendHexByte(out, c.g);
    AppendHexByte(out, c.b);
    return out;
}

std::string ToHtmlRGBA(Color color) {
    std::string out = ToHtmlRGB(color);
    AppendHexByte(out, ToColor32(color).a);
    return out;
}

std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}
std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
    // Prints the four rows on one line, separated by spaces inside one pair of brackets.
    for (int row = 0; row < 4; ++row) os << (row ? " " : "[") << m.GetRow(row) << (row == 3 ? "]" : "");
    return os;
}
std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}
std::ostream& operator<<(std::ostream& os, Color32 c) {
    // The channels are widened to int because a stream prints uint8_t as a character.
    return os << "RGBA(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ')';
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}
std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "Center: " << b.center << ", Extents: " << b.extents;
}

}  // namespace kv
