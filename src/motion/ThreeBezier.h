// Piecewise cubic Bezier curves over control polygons (anchor, control,
// control, anchor, ...): the curve the game's paths use.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "motion/PathToMoveTransform.h"
#include "platform/Math.h"

class GameObject;

// Where the authoring drawing puts its lines (world space).
using GizmoLineDrawer = std::function<void(Vec3 from, Vec3 to, Color color)>;

class ThreeBezier {
public:
    ThreeBezier() = delete;

    // t is not clamped.
    static Vec3 CalculateCubicBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);
    // The first anchor, then `smooth` samples per segment at t = 1/smooth ... 1,
    // uniform in the curve parameter: smooth * (n / 3) + 1 samples. Fewer than 3
    // points give one sample (the first point, or zero for none). A trailing
    // point after the last full segment is ignored; a last segment missing its
    // end anchor ends at the last point. A negative smooth counts as 0.
    static std::vector<Vec3> GetPathByPositions(const std::vector<Vec3>& positions, int smooth = 50);
    // The same sampling over poses: rotation and size blend between the
    // segment's two anchors; the control poses' rotation and size are unused.
    static std::vector<PathToMoveTransform> GetPathByPathToMoveTransform(
        const std::vector<PathToMoveTransform>& transforms, int smooth = 50);
    // Position at `percent` of a sampled path, the samples taken as evenly
    // spaced by index; outside 0..1 gives the first or last sample.
    static Vec3 PutOnPath(const std::vector<Vec3>& path, float percent);
    // Polyline length; 0 for fewer than two points.
    static float GetDistanceByPosition(const std::vector<Vec3>& paths);

    // Authoring view: draws the curve of `positions` (in `target`'s local
    // space) in yellow at 20 samples per segment, whatever `smooth` says, and
    // returns the world-space samples. None for an absent list, fewer than 4
    // points, or a length that is not 3k + 1.
    static std::optional<std::vector<Vec3>> DrawGizmos(const GizmoLineDrawer& draw, const GameObject& target,
                                                       const std::optional<std::vector<Vec3>>& positions, int smooth);
    // Pose form: the curve, and with `isShowNormal` every even sample's up
    // (rotation applied to (0, 3, 0)).
    static void DrawGizmos(const GizmoLineDrawer& draw, const GameObject& target,
                           const std::vector<PathToMoveTransform>& transforms, int smooth, bool isShowNormal = false);
};
