/*
 * Computes smooth vertex normals by summing unnormalised face normals, so a larger triangle pulls
 * harder on the vertices it shares.
 */
#include "leveldata/GridMesh.h"

void GridMesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::size_t a = static_cast<std::size_t>(triangles[t]);
        std::size_t b = static_cast<std::size_t>(triangles[t + 1]);
        std::size_t c = static_cast<std::size_t>(triangles[t + 2]);
        // One index outside the vertex list skips the whole triangle; a negative index becomes
        // huge in the cast and is caught here too.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vec3 face = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& n : normals) n = n.Normalized();
}
