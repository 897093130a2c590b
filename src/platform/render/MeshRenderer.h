// Draws one built-in mesh with a flat-coloured, lit material.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

HB_ENUM(MeshShape, (Cube, 0), (Sphere, 1), (Quad, 2), (Cylinder, 3), (Capsule, 4), (Wedge, 5))

class MeshRenderer : public Component {
    HB_COMPONENT(MeshRenderer)
public:
    // What is drawn goes through setters, which tell the world that this
    // object's look changed, so a renderer need not compare every frame.
    MeshShape mesh() const { return m_mesh; }
    void SetMesh(MeshShape shape);
    Color color() const { return m_color; }
    void SetColor(Color color);
    // Light emitted regardless of lighting (0 = fully lit by the scene).
    float emission() const { return m_emission; }
    void SetEmission(float emission);
    // Baked-lighting settings, kept with level data.
    std::int32_t lightmapIndex = -1;
    Vec4 lightmapScaleOffset{1, 1, 0, 0};
    std::int32_t lightProbeUsage = 1;
    std::int32_t reflectionProbeUsage = 1;

private:
    void LookChanged();
    MeshShape m_mesh = MeshShape::Cube;
    Color m_color = Color::White();
    float m_emission = 0;
};
