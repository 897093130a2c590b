// Value types shared by the engine and the game. Conventions: left-handed world,
// +y up, +z forward; Euler angles in degrees applied about z, then x, then y.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Below this length a vector normalises to zero, and two vectors closer than
// this compare equal.
constexpr float kEpsilonLength = 0.00001f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison; use Approx() for the platform's tolerant equality.
    constexpr bool operator==(const Vec3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        return l > kEpsilonLength ? *this / l : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }
    static bool Approx(Vec3 a, Vec3 b) { return (a - b).Length() < kEpsilonLength; }

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation about z, then x, then y (degrees).
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Rotation that turns +z to `forward` and keeps `up` as close to +y as it can.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Normalised linear blend along the shorter arc; t clamped to [0, 1].
    static Quat Nlerp(Quat a, Quat b, float t);
    static Quat Slerp(Quat a, Quat b, float t);

    Quat Normalized() const;
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
};

struct Color8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color8&) const = default;
};

struct Box3 {
    Vec3 center, extents;
    constexpr bool operator==(const Box3&) const = default;
    constexpr Vec3 Min() const { return center - extents; }
    constexpr Vec3 Max() const { return center + extents; }
    constexpr Vec3 Size() const { return extents * 2.0f; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Column-major 4x4 matrix: m[col * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    constexpr bool operator==(const Mat4&) const = default;
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // Left-handed perspective (camera looks down +z) mapping depth to [-1, 1].
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearClip, float farClip);
    Mat4 operator*(const Mat4& o) const;
    // Row `row` of `a` times the column (x, y, z, w): one entry of the
    // product, which sums them this way, so a caller that needs one column
    // of a product gets the product's bits.
    static float RowTimes(const Mat4& a, int row, float x, float y, float z, float w) {
        float s = 0;
        s += a(row, 0) * x;
        s += a(row, 1) * y;
        s += a(row, 2) * z;
        s += a(row, 3) * w;
        return s;
    }
    Mat4 Inverse() const;
    Vec3 MultiplyPoint(Vec3 p) const;  // with perspective divide
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
};

// Inline: a moved object rebuilds its matrix with it, often thousands a frame.
inline Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;  // the last row stays the identity's
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float* m = r.m.data();
    // Below this size no product here overflows, nor a doubling; a NaN fails the test.
    constexpr float kSafe = 1e18f;
    if (std::fabs(x) < kSafe && std::fabs(y) < kSafe && std::fabs(z) < kSafe && std::fabs(w) < kSafe) {
        // The basis vectors turned by q * v with its products by 0 and 1 left
        // out: every value rounds as there, so stored transforms and replays
        // see the same matrices but for signs of zero. Doubling is exact, so
        // x * 2y and y * 2x are one product.
        const float a = 2 * x, b = 2 * y, c = 2 * z;
        const float xa = x * a, yb = y * b, zc = z * c, xb = x * b, xc = x * c, yc = y * c;
        const float aw = a * w, bw = b * w, cw = c * w;
        m[0] = (1 - (yb + zc)) * s.x;
        m[1] = (cw + xb) * s.x;
        m[2] = (xc - bw) * s.x;
        m[4] = (xb - cw) * s.y;
        m[5] = (1 - (zc + xa)) * s.y;
        m[6] = (aw + yc) * s.y;
        m[8] = (bw + xc) * s.z;
        m[9] = (yc - aw) * s.z;
        m[10] = (1 - (xa + yb)) * s.z;
    } else {
        // Where a product by 0 is not 0, the full turn says what propagates.
        const Vec3 cx = q * Vec3{1, 0, 0} * s.x, cy = q * Vec3{0, 1, 0} * s.y, cz = q * Vec3{0, 0, 1} * s.z;
        m[0] = cx.x, m[1] = cx.y, m[2] = cx.z;
        m[4] = cy.x, m[5] = cy.y, m[6] = cy.z;
        m[8] = cz.x, m[9] = cz.y, m[10] = cz.z;
    }
    m[12] = t.x, m[13] = t.y, m[14] = t.z;
    return r;
}

namespace mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
}  // namespace mathf

std::string ToString(Vec3 v);
