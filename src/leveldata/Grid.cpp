/*
 * Describes a flat grid of one-unit cells in its object's local space, with a corner at the
 * origin, and answers position queries, fits a box collider and draws a debug view. The point to
 * keep in mind throughout is that m_x counts cells along local z and m_y along local x. Queries
 * take world positions into local space first; drawing goes the other way.
 */
#include "leveldata/Grid.h"

#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/render/DebugDraw.h"

HB_REGISTER_COMPONENT(Grid, Component, HB_FIELD(Grid, m_id), HB_FIELD(Grid, m_x), HB_FIELD(Grid, m_y),
                      HB_FIELD(Grid, m_samplingInterval), HB_FIELD(Grid, m_parentGrids))

void Grid::RefreshCollider(bool isEnable) {
    // The collider is looked up when the reference is unset, and one is added only if the object
    // has none.
    if (!m_collider) {
        BoxCollider* c = gameObject().GetComponent<BoxCollider>();
        m_collider.Reset(c ? c : &gameObject().AddComponent<BoxCollider>());
    }
    // Half the thickness of 0.01 below zero puts the top face level with the plane. For m_x = 4
    // and m_y = 6 the box spans 0 to 6 in local x and 0 to 4 in local z.
    m_collider->SetCenter({static_cast<float>(m_y) * 0.5f, -0.005f, static_cast<float>(m_x) * 0.5f});
    m_collider->SetSize({static_cast<float>(m_y), 0.01f, static_cast<float>(m_x)});
    m_collider->SetEnabled(isEnable);
}

// All bounds are strict, so a point exactly on an outer edge is off the grid. An interval of 2
// accepts local heights between -1 and 1.
bool Grid::IsOnGrid(Vec3 position) const {
    Vec3 l = transform().InverseTransformPoint(position);
    float h = m_samplingInterval * 0.5f;
    return l.x > 0 && l.x < static_cast<float>(m_y) && l.z > 0 && l.z < static_cast<float>(m_x) && l.y > -h && l.y < h;
}

// Rounds down rather than toward zero, so -0.3 gives cell -1 and not 0. Height and bounds are not
// checked; IsOnGrid answers that.
Point Grid::GetPointByPosition(Vec3 position) const {
    Vec3 l = transform().InverseTransformPoint(position);
    return {static_cast<std::int32_t>(std::floor(l.x)), static_cast<std::int32_t>(std::floor(l.z))};
}

GridMesh Grid::DrawPlane() const {
    float x = static_cast<float>(m_x);
    float y = static_cast<float>(m_y);
    GridMesh mesh;
    mesh.vertices = {{0, 0, 0}, {0, 0, x}, {y, 0, 0}, {y, 0, x}};
    // The triangles share the diagonal between vertices 1 and 2 and are wound alike, so (b - a) x
    // (c - a) points to +y for both.
    mesh.triangles = {0, 1, 2, 3, 2, 1};
    mesh.RecalculateNormals();
    return mesh;
}

void Grid::OnDraw() const {
    if (!m_isShowDraw) return;
    const GameObject& t = transform();
    auto world = [&t](float x, float y, float z) { return t.TransformPoint({x, y, z}); };
    const float x = static_cast<float>(m_x);
    const float y = static_cast<float>(m_y);
    const float h = m_samplingInterval * 0.5f;
    const Color halfGreen{0, 1, 0, 0.5f};

    // Outlines the plane at a height and joins its corners to the grid. Called with -h and h, it
    // shows the space IsOnGrid accepts.
    auto slab = [&](float height) {
        Vec3 c0 = world(0, height, 0), c1 = world(0, height, x), c2 = world(y, height, x), c3 = world(y, height, 0);
        DebugDraw::Line(c0, c1, halfGreen);
        DebugDraw::Line(c1, c2, halfGreen);
        DebugDraw::Line(c2, c3, halfGreen);
        DebugDraw::Line(c3, c0, halfGreen);
        DebugDraw::Line(world(0, 0, 0), c0, halfGreen);
        DebugDraw::Line(world(0, 0, x), c1, halfGreen);
        DebugDraw::Line(world(y, 0, x), c2, halfGreen);
        DebugDraw::Line(world(y, 0, 0), c3, halfGreen);
    };
    slab(-h);

    // The debug view draws lines only, so the plane shows as its triangles' edges.
    const Color halfBlack{0, 0, 0, 0.5f};
    GridMesh plane = DrawPlane();
    for (std::size_t i = 0; i + 2 < plane.triangles.size(); i += 3) {
        Vec3 a = t.TransformPoint(plane.vertices[static_cast<std::size_t>(plane.triangles[i])]);
        Vec3 b = t.TransformPoint(plane.vertices[static_cast<std::size_t>(plane.triangles[i + 1])]);
        Vec3 c = t.TransformPoint(plane.vertices[static_cast<std::size_t>(plane.triangles[i + 2])]);
        DebugDraw::Line(a, b, halfBlack);
        DebugDraw::Line(b, c, halfBlack);
        DebugDraw::Line(c, a, halfBlack);
    }

    const Color gray{0.5f, 0.5f, 0.5f, 1};
    // Counts to m_x inclusive, because 4 cells need 5 lines.
    for (std::int32_t i = 0; i <= m_x; ++i)
        DebugDraw::Line(world(0, 0, static_cast<float>(i)), world(y, 0, static_cast<float>(i)), gray);
    for (std::int32_t i = 0; i <= m_y; ++i)
        DebugDraw::Line(world(static_cast<float>(i), 0, 0), world(static_cast<float>(i), 0, x), gray);

    const Color blue{0, 0, 1, 1};
    DebugDraw::Line(world(0, 0, 0), world(y, 0, 0), blue);
    DebugDraw::Line(world(0, 0, 0), world(0, 0, x), blue);
    DebugDraw::Line(world(0, 0, x), world(y, 0, x), blue);
    DebugDraw::Line(world(y, 0, 0), world(y, 0, x), blue);

    const Color cyan{0, 1, 1, 1};
    for (const Ref<Grid>& parent : m_parentGrids) {
        if (!parent) continue;
        // The link ends at the parent's corner at the far end of its local z, using the parent's
        // own size and transform.
        Vec3 target = parent->transform().TransformPoint({0, 0, static_cast<float>(parent->m_x)});
        DebugDraw::Line(world(0, 0, 0), target, cyan);
        DebugDraw::WireSphere(target, 0.5f, cyan);
    }

    slab(h);
}
