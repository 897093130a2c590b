/*
 * Builds each shape and judges the geometry itself, by its bounds, winding, normals and enclosed
 * volume, not by a stored list of vertices. The expected numbers sit in one table, and the
 * parameterised tests run once for each row of it. Two plain tests then pin facts about the quad
 * and the wedge that the table does not hold. Every test builds its own mesh, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/MeshBuilder.h"

namespace {
struct ShapeCase {
    MeshShape shape;
    const char* name;
    Vec3 halfExtents;
    double volume;  // 0 for an open surface
    float radius;   // of the smallest sphere about the origin that holds it
};

// 0.8660254 is sqrt(3)/2, from the centre of a unit cube to a corner. 0.7071068 is sqrt(0.5),
// which is a corner of the quad and also the cylinder's rim, 0.5 out and 0.5 up. The wedge fills
// half of the cube. The capsule's tube of about 0.098 and its two half spheres of about 0.065 make
// 0.164.
const ShapeCase kShapes[] = {
    {MeshShape::Cube, "Cube", {0.5f, 0.5f, 0.5f}, 1.0, 0.8660254f},
    {MeshShape::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}, kPi / 6, 0.5f},
    {MeshShape::Quad, "Quad", {0.5f, 0.5f, 0}, 0, 0.7071068f},
    {MeshShape::Cylinder, "Cylinder", {0.5f, 0.5f, 0.5f}, kPi / 4, 0.7071068f},
    // Radius 0.25: a 0.5 long tube and two half spheres.
    {MeshShape::Capsule, "Capsule", {0.25f, 0.5f, 0.25f}, kPi * 0.0625 * 0.5 + 4.0 / 3.0 * kPi * 0.015625, 0.5f},
    {MeshShape::Wedge, "Wedge", {0.5f, 0.5f, 0.5f}, 0.5, 0.8660254f},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a failure prints the raw bytes of the row.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};
}  // namespace

TEST_P(MeshShapes, FitsItsUnitBoxAndFillsIt) {
    const ShapeCase& c = GetParam();
    MeshData d = MeshBuilder::Build(c.shape);
    ASSERT_FALSE(d.vertices.empty());
    // The box starts inside out, so the first vertex replaces both bounds.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : d.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    EXPECT_NEAR(hi.x, c.halfExtents.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.halfExtents.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.halfExtents.z, 1e-4f);
    EXPECT_NEAR(lo.x, -c.halfExtents.x, 1e-4f);
    EXPECT_NEAR(lo.y, -c.halfExtents.y, 1e-4f);
    EXPECT_NEAR(lo.z, -c.halfExtents.z, 1e-4f);
    EXPECT_NEAR(d.radius, c.radius, 1e-4f) << "culling radius";
}

TEST_P(MeshShapes, TrianglesWindOutwardWithUnitNormals) {
    const ShapeCase& c = GetParam();
    MeshData d = MeshBuilder::Build(c.shape);
    ASSERT_EQ(d.indices.size() % 3, 0u);
    ASSERT_GE(d.indices.size(), 6u);
    // These have to be assertions that end the test, because the loop below uses the indices
    // unchecked.
    for (std::uint32_t i : d.indices) ASSERT_LT(i, d.vertices.size());
    for (const MeshVertex& v : d.vertices) EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
    for (std::size_t t = 0; t < d.indices.size(); t += 3) {
        const MeshVertex& a = d.vertices[d.indices[t]];
        const MeshVertex& b = d.vertices[d.indices[t + 1]];
        const MeshVertex& e = d.vertices[d.indices[t + 2]];
        // The cross product is twice the triangle's area in length, so a triangle with no area
        // gives 0 and fails as well. Summing the three normals gives one outward direction even
        // where they differ across a curved face.
        Vec3 cross = Vec3::Cross(b.position - a.position, e.position - a.position);
        EXPECT_GT(Vec3::Dot(cross, a.normal + b.normal + e.normal), 0) << c.name << " triangle " << t / 3;
    }
}

TEST_P(MeshShapes, ClosedShapesEncloseTheirVolumeAndOpenOnesShowBothSides) {
    const ShapeCase& c = GetParam();
    MeshData d = MeshBuilder::Build(c.shape);
    if (c.volume == 0) {
        EXPECT_TRUE(d.doubleSided) << c.name << " has no inside to hide its back";
        return;
    }
    EXPECT_FALSE(d.doubleSided) << c.name;
    // Divergence theorem: positive only if every face winds outwards, and the
    // full volume only if no face is missing.
    double v = 0;
    for (std::size_t t = 0; t < d.indices.size(); t += 3) {
        // Each triangle adds the signed volume of the tetrahedron it forms with the origin.
        Vec3 a = d.vertices[d.indices[t]].position, b = d.vertices[d.indices[t + 1]].position,
             e = d.vertices[d.indices[t + 2]].position;
        v += Vec3::Dot(a, Vec3::Cross(b, e)) / 6.0;
    }
    // The tolerance is relative, since flat facets with their corners on a curve enclose slightly
    // less than the curve does. For the cylinder it allows about 0.016 either side of 0.785.
    EXPECT_NEAR(v, c.volume, c.volume * 0.02) << c.name;
}

TEST(MeshBuilder, QuadFacesACameraLookingDownZAndIsDrawnFromBothSides) {
    MeshData d = MeshBuilder::Build(MeshShape::Quad);
    EXPECT_TRUE(d.doubleSided);
    for (const MeshVertex& v : d.vertices) EXPECT_EQ(v.normal, (Vec3{0, 0, -1}));
}

TEST(MeshBuilder, WedgeRisesAlongZ) {
    MeshData d = MeshBuilder::Build(MeshShape::Wedge);
    for (const MeshVertex& v : d.vertices) {
        if (v.position.y > 0.4f) {
            EXPECT_GT(v.position.z, 0.4f) << "the high edge is at the back";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeshShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });
