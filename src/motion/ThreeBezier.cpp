/*
 * Samples chains of cubic Bezier segments into points or poses, measures and looks up positions on
 * the sampled line, and draws it. Consecutive segments share an anchor, so control lists advance
 * three entries per segment. One loop does the sampling for both element types, and each caller
 * passes in how a single sample is computed. The drawing functions accept only complete chains,
 * while the sampler also copes with incomplete ones.
 */
#include "motion/ThreeBezier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/GameObject.h"

namespace {

// Both drawing functions sample at this density and ignore the smooth value passed to them.
constexpr int kGizmoSmooth = 20;

// Clamp that also maps a NaN factor to 0, so a bad percent cannot spread.
float SafeClamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// The sampling loop shared by points and poses: sample(anchor index of the
// segment's start, index of its end anchor, t) for every sample after the first.
template <class T, class Sample>
std::vector<T> SampleSegments(const std::vector<T>& in, int smooth, Sample sample) {
    const std::size_t n = in.size();
    // Integer division drops the extra anchor: 7 points give 2 segments, and at 20 samples each
    // the output holds 41 entries.
    const std::size_t k = n / 3;
    // A negative count would become huge as an unsigned size; as 0 it leaves just the first point.
    const std::size_t perSegment = smooth > 0 ? static_cast<std::size_t>(smooth) : 0;
    std::vector<T> out(perSegment * k + 1);
    // An empty input still returns one element, a default-constructed one.
    if (n >= 1) out[0] = in[0];
    if (n <= 2) return out;
    for (std::size_t i = 0; i < k; ++i) {
        // A list of 3k points lacks the last end anchor: that segment ends at
        // the last point instead of reading past the list.
        const std::size_t end = std::min(3 * i + 3, n - 1);
        // Starts at 1 because t = 0 is the previous segment's end, which is already stored. The
        // last j gives t = 1, so anchors are hit.
        for (std::size_t j = 1; j <= perSegment; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(perSegment);
            out[1 + i * perSegment + (j - 1)] = sample(3 * i, end, t);
        }
    }
    return out;
}

}  // namespace

// The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
Vec3 ThreeBezier::CalculateCubicBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    const float u = 1 - t;
    const float uu = u * u, tt = t * t;
    return p0 * (uu * u) + p1 * (3 * uu * t) + p2 * (3 * u * tt) + p3 * (tt * t);
}

std::vector<Vec3> ThreeBezier::GetPathByPositions(const std::vector<Vec3>& positions, int smooth) {
    return SampleSegments(positions, smooth, [&](std::size_t a, std::size_t end, float t) {
        return CalculateCubicBezierPoint(t, positions[a], positions[a + 1], positions[a + 2], positions[end]);
    });
}

std::vector<PathToMoveTransform> ThreeBezier::GetPathByPathToMoveTransform(
    const std::vector<PathToMoveTransform>& transforms, int smooth) {
    return SampleSegments(transforms, smooth, [&](std::size_t a, std::size_t end, float t) {
        const PathToMoveTransform& from = transforms[a];
        const PathToMoveTransform& to = transforms[end];
        PathToMoveTransform s;
        s.m_position = CalculateCubicBezierPoint(t, from.m_position, transforms[a + 1].m_position,
                                                 transforms[a + 2].m_position, to.m_position);
        // Rotation and size blend between the two anchors only; those of the control entries in
        // between have no effect.
        s.m_rotation = Quat::Nlerp(from.m_rotation, to.m_rotation, t);
        s.m_size = Vec3::Lerp(from.m_size, to.m_size, t);
        return s;
    });
}

// Percent runs over point indices, not length, so unevenly spaced points give uneven speed. With 5
// points and 0.6, the scaled index 2.4 rounds up to 3, and the result lies 0.4 of the way from
// point 2 to point 3.
Vec3 ThreeBezier::PutOnPath(const std::vector<Vec3>& path, float percent) {
    if (path.empty()) return {};
    if (path.size() == 1) return path[0];
    const float c = static_cast<float>(path.size() - 1);
    const int a = static_cast<int>(std::ceil(SafeClamp01(percent) * c));
    const int b = std::max(a - 1, 0);
    float span = a / c - b / c;
    // Happens at percent 0 or below, where both indices are 0; a span of 1 avoids dividing by
    // zero.
    if (span == 0) span = 1;
    const float factor = (percent - b / c) / span;
    return Vec3::LerpUnclamped(path[b], path[a], SafeClamp01(factor));
}

float ThreeBezier::GetDistanceByPosition(const std::vector<Vec3>& paths) {
    float total = 0;
    for (std::size_t i = 1; i < paths.size(); ++i) total += Vec3::Distance(paths[i - 1], paths[i]);
    return total;
}

namespace {
// Accepts 4, 7, 10 and so on: one anchor plus three points per segment.
bool DrawablePolygon(std::size_t n) { return n >= 4 && (n - 1) % 3 == 0; }
}  // namespace

// Control points go to world space before sampling, so the returned samples are in world space
// too. Nothing is drawn and nullopt comes back when the list is absent or incomplete.
std::optional<std::vector<Vec3>> ThreeBezier::DrawGizmos(const GizmoLineDrawer& draw, const GameObject& target,
                                                         const std::optional<std::vector<Vec3>>& positions,
                                                         int /*smooth*/) {
    if (!positions || !DrawablePolygon(positions->size())) return std::nullopt;
    std::vector<Vec3> world;
    world.reserve(positions->size());
    for (const Vec3& p : *positions) world.push_back(target.TransformPoint(p));
    std::vector<Vec3> samples = GetPathByPositions(world, kGizmoSmooth);
    for (std::size_t i = 1; i < samples.size(); ++i) draw(samples[i - 1], samples[i], Color::Yellow());
    return samples;
}

// Samples in local space and transforms each position afterwards; the samples are not returned.
void ThreeBezier::DrawGizmos(const GizmoLineDrawer& draw, const GameObject& target,
                             const std::vector<PathToMoveTransform>& transforms, int /*smooth*/, bool isShowNormal) {
    if (!DrawablePolygon(transforms.size())) return;
    const std::vector<PathToMoveTransform> samples = GetPathByPathToMoveTransform(transforms, kGizmoSmooth);
    Vec3 previous;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Vec3 world = target.TransformPoint(samples[i].m_position);
        if (i > 0) draw(previous, world, Color::Yellow());
        if (isShowNormal && i % 2 == 0) draw(world, world + samples[i].m_rotation * Vec3{0, 3, 0}, Color::Yellow());
        previous = world;
    }
}
