// Walks a list of sampled path points. It remembers where it is, so each call
// only looks ahead from there and nothing is allocated.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/Math.h"

class GameObject;

class BezierMover final {
public:
    BezierMover() = default;
    explicit BezierMover(std::vector<Vec3> bezierPs) : bezierPoints(std::move(bezierPs)) {}

    // Advances one step of `disLocalZ` along z towards the next point ahead of
    // `beginLocPos`; points less than a step ahead are skipped. Points are
    // taken into `parentTrans`'s local space when it is given. Writes the
    // target and its direction; true once the last point is reached (every
    // further call logs the index and returns the last point).
    bool MoveForwardByZ(float disLocalZ, const GameObject* parentTrans, Vec3 beginLocPos, Vec3& targetLocPos,
                        Vec3& moveLocDir);
    // Advances `distance` along the path's length. `moveDir` becomes the
    // displacement from `beginPos` (not normalised) while on the path. True
    // when the walk runs past the last point; `ifRecycle` then wraps it to the
    // first segment.
    bool MoveForwardByDis(float distance, Vec3 beginPos, Vec3& targetPos, Vec3& moveDir, bool ifRecycle = false);
    // Places `targetPos` at its own z on the path, searching the way the sign
    // of `moveDir.z` points. True only when a forward search runs off the end.
    bool MoveToPosZ(Vec3& targetPos, Vec3& moveDir);

    // Rewinds; new points replace the old when given.
    void ResetData(std::optional<std::vector<Vec3>> bezierPs = std::nullopt);
    int GetIndex() const { return currentIndex; }
    void SetIndex(int index) { currentIndex = index; }
    float GetDistance() const { return cachedDistance; }
    void SetDistance(float distance) { cachedDistance = distance; }
    // -1 for fewer than 3 points.
    float GetTotalDistance() const;
    float GetTotalDistanceZ() const;

    const std::vector<Vec3>& points() const { return bezierPoints; }

private:
    // Point i, clamped into the list so a stray index never reads outside it.
    Vec3 P(int i) const;

    std::vector<Vec3> bezierPoints;
    int currentIndex = 0;
    float cachedDistance = 0;
};
