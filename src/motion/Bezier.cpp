/*
 * Runs a smooth Catmull-Rom curve through a list of points. PathControlPointGenerator adds one
 * control point at each end, which Interp needs because every section is shaped by four
 * neighbours. GetPathByPositions and PutOnPath both chain the two.
 */
#include "motion/Bezier.h"

#include <cmath>
#include <cstddef>

#include "motion/ThreeBezier.h"

std::vector<Vec3> Bezier::PathControlPointGenerator(const std::vector<Vec3>& path) {
    const std::size_t n = path.size();
    if (n < 2) return path;  // nothing to extend
    std::vector<Vec3> e(n + 2);
    for (std::size_t i = 0; i < n; ++i) e[i + 1] = path[i];
    if (Vec3::Approx(path[0], path[n - 1])) {
        // A closed loop: the end tangents are taken across the joint.
        e[0] = path[n - 2];
        // For a loop A B C A the list becomes C A B C A B.
        e[n + 1] = path[1];
    } else {
        // An open end is mirrored: points at 0 and 1 get a control point at -1.
        e[0] = path[0] + (path[0] - path[1]);
        e[n + 1] = path[n - 1] + (path[n - 1] - path[n - 2]);
    }
    return e;
}

Vec3 Bezier::Interp(const std::vector<Vec3>& pts, float t) {
    const int m = static_cast<int>(pts.size());
    if (m < 4) return m > 1 ? pts[1] : (m == 1 ? pts[0] : Vec3{});
    const int s = m - 3;
    const float x = t * static_cast<float>(s);
    // Clamped at both ends so a negative or NaN t stays inside the list and
    // extrapolates the first section.
    const float fi = std::floor(x);
    // With five control points there are two sections, so t = 0.5 gives x = 1, section 1 and u =
    // 0; t = 1 stays in section 1 with u = 1.
    const int i = fi >= static_cast<float>(s - 1) ? s - 1 : (fi > 0 ? static_cast<int>(fi) : 0);
    const float u = x - static_cast<float>(i);
    const Vec3 a = pts[i], b = pts[i + 1], c = pts[i + 2], d = pts[i + 3];
    // Gives b at u = 0 and c at u = 1, so neighbouring sections meet.
    return ((-a + b * 3 - c * 3 + d) * (u * u * u) + (a * 2 - b * 5 + c * 4 - d) * (u * u) + (-a + c) * u + b * 2) *
           0.5f;
}

std::vector<Vec3> Bezier::GetPathByPositions(const std::vector<Vec3>& path, int smooth) {
    if (path.size() < 2) return path;
    // Three points with smooth 4 give 12 steps, hence 13 points.
    const int samples = smooth > 0 ? smooth * static_cast<int>(path.size()) : 0;
    if (samples == 0) return {path[0]};
    const std::vector<Vec3> e = PathControlPointGenerator(path);
    std::vector<Vec3> out(static_cast<std::size_t>(samples) + 1);
    for (int i = 0; i <= samples; ++i) out[i] = Interp(e, static_cast<float>(i) / static_cast<float>(samples));
    return out;
}

Vec3 Bezier::PutOnPath(const std::vector<Vec3>& path, float percent) {
    return Interp(PathControlPointGenerator(path), percent);
}

float Bezier::GetDistanceByPosition(const std::vector<Vec3>& paths) {
    return ThreeBezier::GetDistanceByPosition(paths);
}
