/*
 * Steps or places a position along a stored polyline, by local z, by travelled length or by a
 * given z. The walks share one index and move it on as points are passed, so a call resumes where
 * the last one stopped. For z steps the index is the point aimed at; for length steps it is the
 * start of the current segment, and the cached distance is what has been travelled beyond that
 * start. Changing from one kind of walk to another therefore needs ResetData first, or the index
 * carries over with a different meaning.
 */
#include "motion/BezierMover.h"

#include <charconv>
#include <cmath>
#include <string>

#include "motion/ThreeBezier.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace {

// Number text as the log shows it: shortest round-trip digits.
std::string NumberText(float v) {
    // to_chars would spell these "nan" and "inf", so they are caught before it.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// A NaN percent is reported through here as well as a negative one.
void LogBadPercent(float percent) { Log::Warning("CALL percent:" + NumberText(percent) + " is smaller 0"); }

}  // namespace

// Needs a non-empty list: with no points the clamp has no valid index to give, so callers test the
// size first.
Vec3 BezierMover::P(int i) const {
    const int last = static_cast<int>(bezierPoints.size()) - 1;
    return bezierPoints[i < 0 ? 0 : (i > last ? last : i)];
}

bool BezierMover::MoveForwardByZ(float disLocalZ, const GameObject* parentTrans, Vec3 beginLocPos, Vec3& targetLocPos,
                                 Vec3& moveLocDir) {
    const int n = static_cast<int>(bezierPoints.size());
    if (n == 0) return true;
    // One inverse per call, not per point.
    const Mat4 toLocal = parentTrans ? parentTrans->worldToLocalMatrix() : Mat4::Identity();
    auto point = [&](int i) { return parentTrans ? toLocal.MultiplyPoint3x4(P(i)) : P(i); };

    // Ends at the last index, where the code below returns the end point instead of stepping.
    while (currentIndex < n - 1) {
        Vec3 aim = point(currentIndex);
        if (!(aim.z > beginLocPos.z)) {
            // The search stops short of the last point: it is the fallback
            // aim, and taking it as found would step the index past the end.
            int i = currentIndex;
            while (i < n - 1 && !(point(i).z > beginLocPos.z)) ++i;
            if (i < n - 1) currentIndex = i;
            aim = point(i);
        }
        const float gap = aim.z - beginLocPos.z;
        const float ratio = gap / disLocalZ;
        // Written as a negated test so that a NaN ratio also enters the branch. With the start at
        // z 0, a step of 2 and points at z 1 and 5, the first gives 0.5 and is skipped; the second
        // gives 2.5, so the factor is 0.4 and the target lies at z 2.
        if (!(std::fabs(ratio) < 1)) {
            // 0 / 0 (no step, aim level with the start) stays where it is.
            float factor = std::fabs(disLocalZ / gap);
            if (std::isnan(factor)) factor = 0;
            const Vec3 target = Vec3::Lerp(beginLocPos, aim, factor);
            targetLocPos = target;
            moveLocDir = (target - beginLocPos).Normalized();
            return false;
        }
        ++currentIndex;
    }
    Log::Info(std::to_string(currentIndex));
    const Vec3 end = point(currentIndex);
    targetLocPos = end;
    moveLocDir = (end - beginLocPos).Normalized();
    return true;
}

bool BezierMover::MoveForwardByDis(float distance, Vec3 beginPos, Vec3& targetPos, Vec3& moveDir, bool ifRecycle) {
    const int n = static_cast<int>(bezierPoints.size());
    if (n == 0) return true;
    // Adds to the remainder of earlier calls. On segments of length 3 and 4, a first step of 5
    // uses up 3, moves to index 1 and leaves 2, which is halfway along the second segment.
    cachedDistance += distance;
    int i = currentIndex;
    while (i < n - 1) {
        const Vec3 a = P(i), b = P(i + 1);
        const float seg = Vec3::Distance(a, b);
        if (cachedDistance <= seg) {
            // Coincident points would give 0 / 0.
            targetPos = Vec3::Lerp(a, b, seg > 0 ? cachedDistance / seg : 0);
            moveDir = targetPos - beginPos;
            return false;
        }
        cachedDistance -= seg;
        currentIndex = ++i;
    }
    targetPos = P(i);
    moveDir = (P(i) - beginPos).Normalized();
    // The remainder is kept, so after a wrap the next call starts that far into the first segment.
    // A single point has no segment, and the modulo would divide by zero.
    if (ifRecycle) currentIndex = n > 1 ? currentIndex % (n - 1) : 0;
    return true;
}

bool BezierMover::MoveToPosZ(Vec3& targetPos, Vec3& moveDir) {
    const int n = static_cast<int>(bezierPoints.size());
    if (n == 0) return false;
    // The query is read before targetPos is overwritten with the result.
    const float tz = targetPos.z;
    if (tz < P(0).z) return false;

    // One segment from point `from` towards point `to`: the query is placed
    // on it, lies beyond it, or cannot be placed (reported).
    enum class Step { Placed, Beyond, Bad };
    auto tryPlace = [&](int from, int to) {
        const Vec3 a = P(from), b = P(to);
        // Works in both directions because the signs cancel: from z 6 to z 2, a query of 3 gives
        // -3 / -4 = 0.75. A level segment holding the query gives NaN, which ends up as Bad.
        const float percent = (tz - a.z) / (b.z - a.z);
        if (percent >= 0 && percent <= 1) {
            targetPos = Vec3::Lerp(a, b, percent);
            // On A itself the direction is the segment's.
            moveDir = percent == 0 ? (b - a).Normalized() : (targetPos - a).Normalized();
            return Step::Placed;
        }
        if (percent > 1) return Step::Beyond;
        LogBadPercent(percent);
        return Step::Bad;
    };

    if (moveDir.z > 0) {
        // A query behind the remembered point cannot be found by looking ahead, so the search
        // restarts.
        if (tz < P(currentIndex).z) currentIndex = 0;
        for (; currentIndex < n - 1; ++currentIndex)
            if (tryPlace(currentIndex, currentIndex + 1) != Step::Beyond) return false;
        // Off the end only the direction is set, that of the last segment; targetPos keeps the
        // caller's value.
        moveDir = (P(currentIndex) - P(currentIndex - 1)).Normalized();
        return true;
    }
    if (moveDir.z < 0) {
        if (tz > P(currentIndex).z) currentIndex = n - 1;
        for (; currentIndex >= 1; --currentIndex) {
            const Step s = tryPlace(currentIndex, currentIndex - 1);
            if (s == Step::Placed) return false;
            if (s == Step::Bad) break;
        }
        moveDir = (P(0) - P(1)).Normalized();
        return false;
    }
    Log::Error("MoveDir.z should not be 0!!!");
    return false;
}

// Index and distance are cleared together because the distance is measured from the indexed point.
void BezierMover::ResetData(std::optional<std::vector<Vec3>> bezierPs) {
    if (bezierPs) bezierPoints = std::move(*bezierPs);
    currentIndex = 0;
    cachedDistance = 0;
}

float BezierMover::GetTotalDistance() const {
    return bezierPoints.size() < 3 ? -1.0f : ThreeBezier::GetDistanceByPosition(bezierPoints);
}

// Net signed difference between the ends, so a path that ends at a lower z gives a negative value.
float BezierMover::GetTotalDistanceZ() const {
    return bezierPoints.size() < 3 ? -1.0f : bezierPoints.back().z - bezierPoints.front().z;
}
