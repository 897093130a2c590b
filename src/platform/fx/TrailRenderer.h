// Leaves a fading ribbon behind its object while it moves.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"

class TrailRenderer : public Component {
    HB_COMPONENT(TrailRenderer)
public:
    float time = 0.4f;  // how long a point lives
    float startWidth = 0.2f;
    float endWidth = 0;
    Color color{1, 1, 1, 0.8f};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    struct Point {
        Vec3 position;
        double born;
    };
    const std::vector<Point>& points() const { return m_points; }
    void Clear() { m_points.clear(); }

    void OnEnable() override { Clear(); }
    void LateUpdate() override;

private:
    std::vector<Point> m_points;
};
