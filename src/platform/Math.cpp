/*
 * Does the longer rotation and matrix work behind the math value types. Quaternions are built from
 * angles or directions, blended, applied to vectors and read back as Euler degrees; matrices
 * project, multiply, invert and transform points. No state is kept between calls, and several
 * functions answer degenerate input with the identity rather than divide by zero.
 */
#include "platform/Math.h"

#include <cstdio>

// A quaternion holds the half angle: 90 degrees about +y gives (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// The rightmost factor turns a vector first. With {90, 90, 0} the x turn takes +z to -y, and the y
// turn then leaves it there.
Quat Quat::Euler(Vec3 d) {
    // z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Quat Quat::Normalized() const {
    float l = std::sqrt(Dot(*this, *this));
    if (l < kEpsilonLength) return Identity();
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::Nlerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; flipping one when the dot is negative makes the blend take
    // the shorter arc.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near-equal rotations (under about 1.8 degrees between the quaternions) would divide by a
    // tiny sine, and a dot rounded above 1 would make acos return NaN, so the linear blend takes
    // over.
    if (d > 0.9995f) return Nlerp(a, b, t);
    float th = std::acos(d);
    float sa = std::sin((1 - t) * th) / std::sin(th), sb = std::sin(t * th) / std::sin(th);
    return Quat{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}.Normalized();
}

// For a unit quaternion this equals q * v * inverse(q) with fewer products. Mat4::TRS writes out
// the same sums for the basis vectors to get the same rounding, so a reordering here has to be
// repeated there.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    // A forward too short to normalise gives no direction to look in.
    if (f.SqrLength() == 0) return Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    if (r.SqrLength() == 0) {
        // forward is parallel to up: pick any perpendicular right axis
        r = Vec3::Cross(Vec3{0, 0, 1}, f).Normalized();
        // Forward runs along z as well, as with forward and up both {0, 0, 1}, so +x is
        // perpendicular to it.
        if (r.SqrLength() == 0) r = Vec3{1, 0, 0};
    }
    // The up axis is rebuilt from the other two, so the given `up` need not be perpendicular to
    // forward.
    Vec3 u = Vec3::Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch solves for a component that is well away from zero and divides by s, four times
    // that component. The identity has trace 3, so s = 4 and w = 1; a half turn about y has trace
    // -1 and takes the m11 branch, with y = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which would leave the range [0,
    // 360).
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

// asin yields x within 90 degrees of zero, so other angles can come back for the same rotation:
// {100, 0, 0} reads as {80, 180, 180}.
Vec3 Quat::EulerAngles() const {
    // Inverse of q = qy * qx * qz: matrix element m12 = -sin(x).
    Quat q = Normalized();
    float sx = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, where asin returns NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Within about 0.26 degrees of x = +-90 the y and z turns share an axis and only their
    // combination is known: {90, 30, 10} reads back as {90, 20, 0}.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // gimbal lock: fold z into y
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

// The 1 in the last row copies z into w, so the divide in MultiplyPoint shrinks with distance.
// With n = 1 and f = 3 depth is (2z - 3) / z: -1 at z = 1 and 1 at z = 3.
Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    float c = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    Mat4 r;
    r.m = {c / aspect, 0, 0, 0, 0, c, 0, 0, 0, 0, (f + n) / (f - n), 1, 0, 0, -2 * f * n / (f - n), 0};
    return r;
}

// Maps each range to [-1, 1] and leaves w at 1: for l = 0 and rt = 1280, x = 0 gives -1 and x =
// 1280 gives 1. The two ends of a range must differ.
Mat4 Mat4::Ortho(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.m = {2 / (rt - l),
           0,
           0,
           0,
           0,
           2 / (t - b),
           0,
           0,
           0,
           0,
           2 / (f - n),
           0,
           -(rt + l) / (rt - l),
           -(t + b) / (t - b),
           -(f + n) / (f - n),
           1};
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) r(rw, c) = RowTimes(*this, rw, o(0, c), o(1, c), o(2, c), o(3, c));
    return r;
}

// Cofactors divided by the determinant, for any 4x4 matrix and not just rigid ones. The indexing
// works for row or column order alike, since transposing the input transposes the inverse.
Mat4 Mat4::Inverse() const {
    const auto& a = m;
    std::array<float, 16> inv{};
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
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A singular matrix, such as one with a zero scale on an axis, gives the identity. The test is
    // exact, so a nearly singular one still yields huge entries.
    if (det == 0) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    float x = (*this)(0, 0) * p.x + (*this)(0, 1) * p.y + (*this)(0, 2) * p.z + (*this)(0, 3);
    float y = (*this)(1, 0) * p.x + (*this)(1, 1) * p.y + (*this)(1, 2) * p.z + (*this)(1, 3);
    float z = (*this)(2, 0) * p.x + (*this)(2, 1) * p.y + (*this)(2, 2) * p.z + (*this)(2, 3);
    float w = (*this)(3, 0) * p.x + (*this)(3, 1) * p.y + (*this)(3, 2) * p.z + (*this)(3, 3);
    // With w = 0 the undivided point comes back. Under Perspective a point behind the camera has a
    // negative w, which mirrors its x and y.
    return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Skips the last row, which is right for matrices from TRS, where it is (0, 0, 0, 1); a
// perspective matrix needs MultiplyPoint.
Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    return {(*this)(0, 0) * p.x + (*this)(0, 1) * p.y + (*this)(0, 2) * p.z + (*this)(0, 3),
            (*this)(1, 0) * p.x + (*this)(1, 1) * p.y + (*this)(1, 2) * p.z + (*this)(1, 3),
            (*this)(2, 0) * p.x + (*this)(2, 1) * p.y + (*this)(2, 2) * p.z + (*this)(2, 3)};
}

// Leaves out the translation column, so directions turn and scale but do not move.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {(*this)(0, 0) * v.x + (*this)(0, 1) * v.y + (*this)(0, 2) * v.z,
            (*this)(1, 0) * v.x + (*this)(1, 1) * v.y + (*this)(1, 2) * v.z,
            (*this)(2, 0) * v.x + (*this)(2, 1) * v.y + (*this)(2, 2) * v.z};
}

std::string ToString(Vec3 v) {
    char buf[96];
    // Very large values are cut off at the buffer's end rather than written past it.
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}
