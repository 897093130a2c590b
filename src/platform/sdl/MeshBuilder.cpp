#include "platform/sdl/MeshBuilder.h"

#include <cmath>

namespace {
constexpr int kSegments = 32;  // around the y axis
constexpr int kRings = 16;     // pole to pole

struct Builder {
    MeshData d;
    std::uint32_t Add(Vec3 p, Vec3 n) {
        d.vertices.push_back({p, n.Normalized()});
        return static_cast<std::uint32_t>(d.vertices.size() - 1);
    }
    // Winds the triangle outwards whatever order it is given in, judged by the
    // vertices' own normals; degenerate triangles (at poles) are dropped.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& va = d.vertices[a];
        const auto& vb = d.vertices[b];
        const auto& vc = d.vertices[c];
        Vec3 cross = Vec3::Cross(vb.position - va.position, vc.position - va.position);
        if (cross.SqrLength() < 1e-12f) return;
        Vec3 n = va.normal + vb.normal + vc.normal;
        if (Vec3::Dot(cross, n) < 0) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e) {
        Triangle(a, b, c);
        Triangle(a, c, e);
    }
    // A flat face of a convex shape from its corners in order around the
    // edge; `inside` is any point inside the shape.
    void Face(std::initializer_list<Vec3> corners, Vec3 inside = {}) {
        std::vector<Vec3> p(corners);
        Vec3 n = Vec3::Cross(p[1] - p[0], p[2] - p[0]).Normalized();
        if (Vec3::Dot(n, p[0] - inside) < 0) n = -n;
        std::vector<std::uint32_t> idx;
        for (Vec3 q : p) idx.push_back(Add(q, n));
        for (std::size_t i = 1; i + 1 < idx.size(); ++i) Triangle(idx[0], idx[i], idx[i + 1]);
    }
    // A surface of revolution about y: `profile(t)` for t from 0 (bottom pole
    // or rim) to 1 gives (radius, height, normal radial part, normal y part).
    template <class F>
    void Revolve(int rings, F profile) {
        std::uint32_t first = static_cast<std::uint32_t>(d.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            Vec4 p = profile(static_cast<float>(r) / rings);
            for (int s = 0; s <= kSegments; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / kSegments;
                float cx = std::cos(a), sz = std::sin(a);
                Add({cx * p.x, p.y, sz * p.x}, {cx * p.z, p.w, sz * p.z});
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                std::uint32_t i0 = first + r * (kSegments + 1) + s;
                std::uint32_t i1 = i0 + kSegments + 1;
                Quad(i0, i0 + 1, i1 + 1, i1);
            }
    }
    void Disc(float y, float radius, float ny) {
        std::uint32_t centre = Add({0, y, 0}, {0, ny, 0});
        std::uint32_t first = static_cast<std::uint32_t>(d.vertices.size());
        for (int s = 0; s <= kSegments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / kSegments;
            Add({std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0});
        }
        for (int s = 0; s < kSegments; ++s) Triangle(centre, first + s, first + s + 1);
    }
};

void Cube(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n, u, v;
            if (axis == 0) n = {sign, 0, 0}, u = {0, 1, 0}, v = {0, 0, 1};
            if (axis == 1) n = {0, sign, 0}, u = {0, 0, 1}, v = {1, 0, 0};
            if (axis == 2) n = {0, 0, sign}, u = {1, 0, 0}, v = {0, 1, 0};
            Vec3 c = n * h;
            b.Face({c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h});
        }
}

void Sphere(Builder& b, float radius, float lowerShift, float upperShift) {
    // Lower hemisphere, then upper, so a capsule can pull them apart; the two
    // equator rings meet (joined by a straight band when shifted).
    b.Revolve(kRings / 2, [&](float t) {
        float phi = -kPi / 2 + t * kPi / 2;
        return Vec4{std::cos(phi) * radius, std::sin(phi) * radius + lowerShift, std::cos(phi), std::sin(phi)};
    });
    if (upperShift != lowerShift)
        b.Revolve(1, [&](float t) { return Vec4{radius, lowerShift + t * (upperShift - lowerShift), 1, 0}; });
    b.Revolve(kRings / 2, [&](float t) {
        float phi = t * kPi / 2;
        return Vec4{std::cos(phi) * radius, std::sin(phi) * radius + upperShift, std::cos(phi), std::sin(phi)};
    });
}

void Wedge(Builder& b) {
    const float h = 0.5f;
    Vec3 bfl{-h, -h, -h}, bfr{h, -h, -h}, bbl{-h, -h, h}, bbr{h, -h, h}, tbl{-h, h, h}, tbr{h, h, h};
    // The slope passes through the origin, so judge sides from the centroid.
    const Vec3 in{0, -h / 3, h / 3};
    b.Face({bfl, bfr, bbr, bbl}, in);  // bottom
    b.Face({bbl, bbr, tbr, tbl}, in);  // back wall
    b.Face({bfl, bfr, tbr, tbl}, in);  // slope
    b.Face({bfl, bbl, tbl}, in);       // left side
    b.Face({bfr, bbr, tbr}, in);       // right side
}
}  // namespace

MeshData MeshBuilder::Build(MeshShape shape) {
    Builder b;
    switch (shape) {
        case MeshShape::Cube:
            Cube(b);
            break;
        case MeshShape::Sphere:
            Sphere(b, 0.5f, 0, 0);
            break;
        case MeshShape::Quad:
            b.Face({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
            // Face() points normals away from the centre, which a flat quad
            // through the centre does not have: face the camera explicitly.
            for (auto& v : b.d.vertices) v.normal = {0, 0, -1};
            b.d.indices.clear();
            b.Triangle(0, 1, 2);
            b.Triangle(0, 2, 3);
            b.d.doubleSided = true;
            break;
        case MeshShape::Cylinder:
            b.Revolve(1, [](float t) { return Vec4{0.5f, t - 0.5f, 1, 0}; });
            b.Disc(-0.5f, 0.5f, -1);
            b.Disc(0.5f, 0.5f, 1);
            break;
        case MeshShape::Capsule:
            Sphere(b, 0.25f, -0.25f, 0.25f);
            break;
        case MeshShape::Wedge:
            Wedge(b);
            break;
    }
    for (const auto& v : b.d.vertices) b.d.radius = std::max(b.d.radius, v.position.Length());
    return b.d;
}
