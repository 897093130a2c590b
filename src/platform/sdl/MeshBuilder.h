// Vertex data of the built-in meshes, each of unit size centred at the origin:
// Cube 1×1×1; Sphere of diameter 1; Quad 1×1 in the xy plane facing −z (the
// way a camera looking down +z sees it; drawn from both sides); Cylinder of
// diameter 1 and height 1 along y; Capsule of diameter 0.5 and height 1 along
// y; Wedge a ramp rising along +z from the bottom front edge to the top back
// edge. Every triangle winds so that the cross product of its first two edges
// points out of the surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/render/MeshRenderer.h"

struct MeshVertex {
    Vec3 position, normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    // Distance from the origin to the farthest vertex (for culling).
    float radius = 0;
    bool doubleSided = false;
};

class MeshBuilder {
public:
    static MeshData Build(MeshShape shape);
    static constexpr int kShapeCount = 6;
};
