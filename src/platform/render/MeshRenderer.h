// Draws one built-in mesh with a flat-coloured, lit material.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

HB_ENUM(MeshShape, (Cube, 0), (Sphere, 1), (Quad, 2), (Cylinder, 3), (Capsule, 4), (Wedge, 5))

class MeshRenderer : public Component {
    HB_COMPONENT(MeshRenderer)
public:
    MeshShape mesh = MeshShape::Cube;
    Color color = Color::White();
    // Light emitted regardless of lighting (0 = fully lit by the scene).
    float emission = 0;
    // Baked-lighting settings, kept with level data.
    std::int32_t lightmapIndex = -1;
    Vec4 lightmapScaleOffset{1, 1, 0, 0};
    std::int32_t lightProbeUsage = 1;
    std::int32_t reflectionProbeUsage = 1;
};
