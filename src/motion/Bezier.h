// A smooth curve through all of its points (uniform Catmull-Rom). A path whose
// first and last points coincide is a closed loop.
#pragma once

#include <vector>

#include "platform/Math.h"

class Bezier {
public:
    Bezier() = delete;

    // The points with one extra at each end: mirrored neighbours, or for a
    // closed loop the points across the joint.
    static std::vector<Vec3> PathControlPointGenerator(const std::vector<Vec3>& path);
    // Position at t over an extended list (m points, m - 3 sections); t = 0 and
    // t = 1 give the first and last original points, t beyond extrapolates.
    static Vec3 Interp(const std::vector<Vec3>& pts, float t);
    // smooth * n + 1 samples from the first point to the last.
    static std::vector<Vec3> GetPathByPositions(const std::vector<Vec3>& path, int smooth = 20);
    static Vec3 PutOnPath(const std::vector<Vec3>& path, float percent);
    // Polyline length; 0 for fewer than two points.
    static float GetDistanceByPosition(const std::vector<Vec3>& paths);
};
