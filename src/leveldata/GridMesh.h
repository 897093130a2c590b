// A small triangle mesh built in code (the quad a grid draws of itself).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"

struct GridMesh {
    std::vector<Vec3> vertices;
    std::vector<std::int32_t> triangles;  // three vertex indices per triangle
    std::vector<Vec3> normals;            // one per vertex

    // Per-vertex normals: the normalised sum of the faces that use the vertex.
    void RecalculateNormals();
};
