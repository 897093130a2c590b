/*
 * Draws a world in two halves: Prepare works out on the CPU what each camera shows, and Submit
 * uploads it and issues the GL calls, so Prepare must come first. Mesh items, their instance data
 * and a tree of bounding boxes last from frame to frame; Gather refreshes what moved and lays
 * everything out anew when the contents, a mesh or a transparency changes. Each camera then culls
 * the tree into runs of the static instance buffer, while transparent meshes, particles and trails
 * are sorted or built per camera into shared arrays that are refilled each frame.
 */
#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

// What every frame runs sits in one section, so that it lies in few pages
// and can be asked for all at once (see PrefetchHints): after a Submit it is
// as cold as the data, and one instruction miss after another each costs a
// memory round trip.
#define HB_FRAME_CODE [[gnu::section("hb_frame_code")]]
// The linker defines these for a section named like an identifier.
extern "C" const char __start_hb_frame_code[], __stop_hb_frame_code[];

namespace {
// Attributes 0 and 1 come from the mesh, 2 to 7 from the instance. The locations are repeated as
// numbers in Init and DrawMeshes and must change together with them.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out float vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProj * (model * vec4(aPos, 1.0));
    // For rotation × scale, the inverse transpose is the matrix with each
    // axis divided by its squared scale: right under non-uniform scale, and
    // far cheaper than inverse() per vertex.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
    vColor = iColor;
    vEmission = iEmission;
}
)";

// Back faces use the flipped normal, so double-sided meshes are lit on both sides. Emission fades
// the lighting out as it adds the plain colour: 0 is fully lit, 0.5 is half of each, and 2 is
// twice the colour with no lighting left.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in float vEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse);
    float e = max(vEmission, 0.0);
    outColor = vec4(lit * (1.0 - min(e, 1.0)) + vColor.rgb * e, vColor.a);
}
)";

// The corner is added in view space, after the camera's rotation, so the quad always faces the
// camera. Corners lie at ±0.5, which makes iPosSize.w the full width.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 p = uView * vec4(iPosSize.xyz, 1.0);
    p.xy += aCorner * iPosSize.w;
    gl_Position = uProj * p;
    vCorner = aCorner;
    vColor = iColor;
}
)";

// Twice the corner's length is 1 at the middle of a side, so the quad shows as a disc: full up to
// 0.6 of the radius, fading to nothing at 1, with the quad's corners discarded.
const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, length(vCorner) * 2.0));
    if (a <= 0.0) discard;
    outColor = vec4(vColor.rgb, a);
}
)";

// Shared by trails and debug lines, whose vertices are already in world space.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vColor = aColor;
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// The six planes of a view-projection matrix, {normal, offset}, pointing
// inwards.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Each bound is a
    // plane made of the w row plus or minus another row, so w + x >= 0 gives the first plane and w
    // - x >= 0 the second.
    auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Vec4, 6> p;
    const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i) {
        const auto& r = *rows[i];
        p[i * 2] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
        p[i * 2 + 1] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]};
    }
    for (auto& q : p) {
        // With a unit normal the plane equation gives true distances, which the culling compares
        // with radii. A plane without a direction is left as it is rather than divided by zero.
        float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        if (l > 0) q = {q.x / l, q.y / l, q.z / l, q.w / l};
    }
    return p;
}

float PlaneDistance(const Vec4& p, float x, float y, float z) { return p.x * x + p.y * y + p.z * z + p.w; }

// Can keep a sphere that lies just outside a corner of the view, but does not drop one that
// reaches into it.
bool SphereVisible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
    for (const Vec4& p : planes)
        if (PlaneDistance(p, c.x, c.y, c.z) < -r) return false;
    return true;
}

Color Fade(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Asks for the cache lines of `bytes` at `p`, at most 64 of them: a large
// array is mostly read in order, which the hardware fetches ahead by itself
// once started.
void PrefetchLines(const void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    constexpr std::size_t kMaxLines = 64;
    // Rounded down to the start of a cache line, so data that begins in mid-line has its first
    // line fetched too. The cap is 64 lines of 64 bytes, 4096 bytes from there.
    auto at = reinterpret_cast<std::uintptr_t>(p) & ~(kLine - 1);
    auto end = std::min(reinterpret_cast<std::uintptr_t>(p) + bytes, at + kMaxLines * kLine);
    for (; at < end; at += kLine) __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// Four floats' bits, or four lanes' compare results, at a time.
using Bits = std::int32_t __attribute__((vector_size(16)));
bool NoneSet(Bits v) {
    // The vector is copied into two 64-bit halves, so one comparison answers for all four lanes.
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// An infinity or a NaN has every exponent bit set, so without its sign it is
// at least an infinity's bits: four values to a compare.
bool Finite(const float* m) {
    // For example 1.0 is 0x3f800000 and passes, while infinity is 0x7f800000 and does not. Masking
    // the sign off catches negative infinity as well and keeps the signed comparison valid.
    Bits bad = {};
    for (int i = 0; i < 16; i += 4) {
        Bits v;
        std::memcpy(&v, m + i, sizeof v);
        bad |= (v & 0x7fffffff) >= 0x7f800000;
    }
    return NoneSet(bad);
}

// Whether two matrices have the same bits in their first three columns: the
// axes, so the same turn, size and mirroring.
bool SameAxes(const float* a, const float* b) {
    // Bits are compared, not values, so 0 and -0 count as different. That costs only a
    // recalculation in Refresh. The fourth column, the position, is left out.
    Bits diff = {};
    for (int i = 0; i < 12; i += 4) {
        Bits x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        diff |= x ^ y;
    }
    return NoneSet(diff);
}
}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Needs the GL context still current.
    for (Mesh& m : m_meshes) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    GLuint buffers[] = {m_instanceVbo, m_staticVbo, m_particleQuad, m_particleVbo, m_trailVbo, m_debugVbo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (m_particleVao) glDeleteVertexArrays(1, &m_particleVao);
    if (m_lineVao) glDeleteVertexArrays(1, &m_lineVao);
    if (m_debug) DebugDraw::SetEnabled(false);
}

bool GlRenderer::Init(std::string* error) {
    // Stops at the first part that fails, so `error` holds that part's message.
    if (!m_meshProgram.Build("mesh", kMeshVertex, kMeshFragment, error) ||
        !m_particleProgram.Build("particle", kParticleVertex, kParticleFragment, error) ||
        !m_lineProgram.Build("line", kLineVertex, kLineFragment, error) || !m_ui.Init(error) || !m_effects.Init(error))
        return false;
    m_uMeshViewProj = m_meshProgram.Uniform("uViewProj");
    m_uLightDir = m_meshProgram.Uniform("uLightDir");
    m_uLightColor = m_meshProgram.Uniform("uLightColor");
    m_uAmbient = m_meshProgram.Uniform("uAmbient");
    m_uParticleView = m_particleProgram.Uniform("uView");
    m_uParticleProj = m_particleProgram.Uniform("uProj");
    m_uLineViewProj = m_lineProgram.Uniform("uViewProj");

    glGenBuffers(1, &m_instanceVbo);
    glGenBuffers(1, &m_staticVbo);
    // Each shape gets its own vertex array and buffers, at the index of its MeshShape value;
    // batches refer to meshes by that number.
    for (int s = 0; s < MeshBuilder::kShapeCount; ++s) {
        MeshData data = MeshBuilder::Build(static_cast<MeshShape>(s));
        Mesh& m = m_meshes[s];
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        m.radius = data.radius;
        m.doubleSided = data.doubleSided;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The vertex array remembers its index buffer, so this binding has to be made while m.vao
        // is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // The instance attributes are switched on here and advance once per instance. Their
        // pointers are left to DrawMeshes, because they depend on the batch's buffer and first
        // instance.
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    // Ordered for a triangle strip of two triangles.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &m_particleVao);
    glGenBuffers(1, &m_particleQuad);
    glGenBuffers(1, &m_particleVbo);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glEnableVertexAttribArray(1);
    // Eight floats per particle: position and size, then colour. Submit sets these pointers again
    // to start at each camera's own range.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &m_lineVao);
    glGenBuffers(1, &m_trailVbo);
    glGenBuffers(1, &m_debugVbo);
    // Trails and debug lines share this vertex array, so DrawLines sets its pointers for the
    // buffer it is given.
    glBindVertexArray(m_lineVao);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return true;
}

void GlRenderer::SetDebugDrawing(bool on) {
    m_debug = on;
    DebugDraw::SetEnabled(on);
}

namespace {
// Items per leaf of the bounds tree. A chunk is a stretch of consecutive items, whatever their
// place in the world.
constexpr int kChunk = 64;
Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
}  // namespace

// Brings one item up to date with its object. With `look` the mesh, colour and emission are read
// again; without it only the transform is. Returns false when the group or transparency changed,
// which means the item's place in the static data is wrong and the caller must ask for a new
// layout. Otherwise the instance and bounds have been updated in place.
bool GlRenderer::Refresh(Item& it, bool look) {
    const GameObject& go = *it.object;
    it.seen = m_prepares;
    const bool moved = go.MovedInLastStep();
    // Fetched first, so that little has to be kept across its rebuild.
    const Mat4* drawn = &go.localToWorldMatrix();
    // Between two simulation steps a moved object is drawn at a blend of its last two poses; at
    // alpha 1 the current matrix is already right.
    if (moved && m_alpha < 1) {
        m_blended = go.InterpolatedMatrix(m_alpha);
        drawn = &m_blended;
    }
    // The flag keeps an item from entering the list twice. Gather goes through the list in later
    // frames, so a blended object is drawn once more at its final pose after it stops.
    if (moved && !it.blending) {
        it.blending = true;
        m_blending.push_back(static_cast<int>(&it - m_items.data()));
    }
    // What was not drawn may have changed its look meanwhile.
    look = look || it.group < 0;
    const MeshRenderer* r = it.renderer;
    // A group is the shape times two, plus one when mirrored: shape 3 mirrored is group 7, and 7 /
    // 2 gives 3 back.
    int shape = look ? static_cast<int>(r->mesh()) : it.group / 2;
    Color color;
    bool transparent = it.transparent;
    if (look) {
        color = r->color();
        transparent = color.a < 0.999f;
    }
    // A laid-out opaque item is written straight into the static data. One that is transparent or
    // has no slot yet goes into its own entry in m_itemInst, from which Layout or PreparePass
    // copies it.
    Instance& inst = it.slot >= 0 && !transparent ? m_static[static_cast<std::size_t>(it.slot)]
                                                  : m_itemInst[static_cast<std::size_t>(&it - m_items.data())];
    // Stays -1, meaning not drawn, for a shape outside the table or a matrix with an infinity or
    // NaN in it.
    int group = -1;
    if (shape >= 0 && shape < MeshBuilder::kShapeCount) {
        const Mat4& m = *drawn;
        // A broken transform must not poison the frame.
        if (Finite(m.m.data())) {
            if (!look && SameAxes(m.m.data(), inst.model)) {
                // Only moved: mirrored and sized as last drawn (the item's
                // group and radius are those of the instance it was drawn with).
                group = it.group;
            } else {
                // The matrix is stored by columns, so elements 0 to 2, 4 to 6 and 8 to 10 are the
                // object's axes and 12 to 14 its position.
                Vec3 cx{m.m[0], m.m[1], m.m[2]}, cy{m.m[4], m.m[5], m.m[6]}, cz{m.m[8], m.m[9], m.m[10]};
                // The longest axis bounds the sphere: a scale of (1, 2, 3) gives 9 here and three
                // times the mesh's radius below.
                float scale2 = std::max({cx.SqrLength(), cy.SqrLength(), cz.SqrLength()});
                // A negative determinant means the transform mirrors the mesh and so reverses its
                // winding. Such items get the odd group, which DrawMeshes draws with the other
                // front face.
                float det = Vec3::Dot(cx, Vec3::Cross(cy, cz));
                group = shape * 2 + (det < 0 ? 1 : 0);
                // A mere turn usually leaves the squared scale as it was, which saves the square
                // root.
                if (look || scale2 != it.scale2) {
                    it.radius = m_meshes[shape].radius * std::sqrt(scale2);
                    it.scale2 = scale2;
                }
            }
            it.center = {m.m[12], m.m[13], m.m[14]};
            // Without a look, the colour and emission already in the instance still hold.
            std::memcpy(inst.model, m.m.data(), sizeof inst.model);
            if (look) {
                inst.color[0] = color.r;
                inst.color[1] = color.g;
                inst.color[2] = color.b;
                inst.color[3] = color.a;
                inst.emission = r->emission();
            }
        }
    }
    bool same = group == it.group && transparent == it.transparent;
    it.group = group;
    it.transparent = transparent;
    // No bounds are updated in this case, as the new layout works them out again.
    if (!same) return false;
    if (it.slot >= 0) {
        SetBounds(it.slot, it.center, it.radius);
        // Mostly a move stays inside its chunk's box.
        if (!Holds(0, it.chunk, it.center, {it.radius, it.radius, it.radius})) Grow(it.chunk, it.center, it.radius);
        // The box above may have grown, and the chunk's instances must be sent to the GPU again.
        // The dirty flag lists a chunk once however many of its items move.
        Chunk& ch = m_chunks[static_cast<std::size_t>(it.chunk)];
        if (!ch.dirty) {
            ch.dirty = true;
            m_dirtyChunks.push_back(it.chunk);
        }
    }
    return true;
}

// Bounds are kept four to a block so that CullChunk can test four at once. Slot 13 is lane 1 of
// block 3.
void GlRenderer::SetBounds(int slot, Vec3 center, float radius) {
    BoundsQuad& q = m_staticBounds[static_cast<std::size_t>(slot >> 2)];
    int k = slot & 3;
    q.x[k] = center.x;
    q.y[k] = center.y;
    q.z[k] = center.z;
    q.r[k] = radius;
}

// Widens a chunk's box to take in a sphere, then widens its ancestors until one already holds the
// box below it. Boxes do not shrink here; the next Layout makes them tight again.
void GlRenderer::Grow(int chunk, Vec3 center, float radius) {
    Vec3 lo = center - Vec3{radius, radius, radius}, hi = center + Vec3{radius, radius, radius};
    int node = chunk;
    for (int level = 0; level < m_levelCount; ++level) {
        const NodeBlock& b =
            m_nodes[static_cast<std::size_t>(m_levels[static_cast<std::size_t>(level)].first + (node >> kFanBits))];
        int k = node & (kFan - 1);
        // A negative half-extent marks a node with nothing under it, whose old box must not be
        // merged in.
        if (b.hx[k] >= 0) {
            // The caller found the chunk too small.
            if (level > 0 && Holds(level, node, (lo + hi) * 0.5f, (hi - lo) * 0.5f)) return;
            Vec3 c{b.cx[k], b.cy[k], b.cz[k]}, h{b.hx[k], b.hy[k], b.hz[k]};
            lo = Min(lo, c - h);
            hi = Max(hi, c + h);
        }
        SetBox(level, node, lo, hi);
        // The parent must hold this node's box as stored (in `b`), a little larger.
        Vec3 c{b.cx[k], b.cy[k], b.cz[k]}, h{b.hx[k], b.hy[k], b.hz[k]};
        lo = c - h;
        hi = c + h;
        // Dropping the low bits of a node's number gives its parent's number one level up.
        node >>= kFanBits;
    }
}

void GlRenderer::SetBox(int level, int node, Vec3 lo, Vec3 hi) {
    NodeBlock& b =
        m_nodes[static_cast<std::size_t>(m_levels[static_cast<std::size_t>(level)].first + (node >> kFanBits))];
    int k = node & (kFan - 1);
    // Stored as centre and half-extent, the form in which CullBlock measures a box against a
    // plane.
    Vec3 c = (lo + hi) * 0.5f;
    // Far more than the rounding of a plane distance at these coordinates,
    // and far too little to matter to culling.
    auto half = [](float l, float h, float c) { return (h - l) * 0.5f + 4e-6f * (std::abs(c) + (h - l)) + 1e-6f; };
    b.cx[k] = c.x;
    b.cy[k] = c.y;
    b.cz[k] = c.z;
    // The margin keeps this above zero even for a single point, so a used node cannot pass for an
    // empty one. A box from 99 to 101 is stored with about 1.000409 rather than 1.
    b.hx[k] = half(lo.x, hi.x, c.x);
    b.hy[k] = half(lo.y, hi.y, c.y);
    b.hz[k] = half(lo.z, hi.z, c.z);
}

int GlRenderer::FirstItemOf(const GameObject& g) const {
    // A negative index turns into a huge number in the cast, so the range test catches it as well.
    auto obj = static_cast<std::size_t>(g.objectIndex());
    return obj < m_itemOfObject.size() ? m_itemOfObject[obj] : -1;
}

inline void GlRenderer::PrefetchItem(const GameObject& g) {
    // The object itself was just moved, so its lines are at hand; what its
    // item leads to is not.
    const int first = FirstItemOf(g);
    if (first < 0) return;
    const Item& it = m_items[static_cast<std::size_t>(first)];
    __builtin_prefetch(&it);
    if (it.slot >= 0 && !it.transparent) {
        const Instance* inst = &m_static[static_cast<std::size_t>(it.slot)];
        // Fetched for writing, since Refresh is about to overwrite it. An instance is longer than
        // one cache line, so its last byte is asked for too.
        __builtin_prefetch(inst, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(inst + 1) - 1, 1);
    }
}

// Makes the item list afresh from the scene. Needed whenever the contents change, because items
// hold bare pointers to renderers and objects.
void GlRenderer::Rebuild(const World& world, const SceneContents& scene) {
    m_items.assign(scene.meshes.size(), Item{});
    m_itemInst.assign(scene.meshes.size(), Instance{});
    m_blending.clear();
    m_itemOfObject.assign(world.objects().size(), -1);
    for (std::size_t n = 0; n < m_items.size(); ++n) {
        Item& it = m_items[n];
        it.renderer = scene.meshes[n];
        it.object = &it.renderer->gameObject();
        // Item 150 falls into chunk 2, as 150 / 64 is 2.
        it.chunk = static_cast<int>(n / kChunk);
        int obj = it.object->objectIndex();
        // The first item of an object is the one recorded. Gather walks on from it while the
        // object stays the same, which relies on an object's renderers standing next to each other
        // in the scene list.
        if (obj >= 0 && static_cast<std::size_t>(obj) < m_itemOfObject.size() && m_itemOfObject[obj] < 0)
            m_itemOfObject[obj] = static_cast<int>(n);
        // The result can be ignored, as a new layout follows anyway. No item has a slot yet, so
        // the instances land in m_itemInst.
        Refresh(it, true);
    }
    m_relayout = true;
}

// Places the opaque instances in one array, ordered by group, then chunk, then item, with a
// counting sort. A chunk's share of a group is then one unbroken range, and so is that of several
// chunks in a row. The bounds tree is built afresh over the chunks.
void GlRenderer::Layout() {
    m_relayout = false;
    m_uploadAll = true;
    int chunks = static_cast<int>((m_items.size() + kChunk - 1) / kChunk);
    // The extra chunk at the end holds no items; its starts serve as the ends of the last real
    // chunk, so readers can look at chunk + 1 without a special case.
    m_chunks.assign(static_cast<std::size_t>(chunks) + 1, Chunk{});
    m_dirtyChunks.clear();
    m_transparentItems.clear();
    const int stride = chunks + 1;
    std::vector<int> start(static_cast<std::size_t>(kGroups * stride), 0);
    for (Item& it : m_items) {
        // An opaque item's latest instance is in its old place.
        if (it.slot >= 0 && !it.transparent && static_cast<std::size_t>(it.slot) < m_static.size())
            m_itemInst[static_cast<std::size_t>(&it - m_items.data())] = m_static[static_cast<std::size_t>(it.slot)];
        // The old slot was needed just above to rescue the instance, since m_static is overwritten
        // below.
        it.slot = -1;
        if (it.group < 0) continue;
        if (it.transparent) {
            m_transparentItems.push_back(static_cast<int>(&it - m_items.data()));
            continue;
        }
        ++start[static_cast<std::size_t>(it.group * stride + it.chunk + 1)];
    }
    // Each (group, chunk)'s count sits one place after it, so the running
    // sum leaves each place holding where its own instances begin.
    int total = 0;
    // With two chunks holding 3 and 2 instances of the first group, its places 0, 3, 2 become 0,
    // 3, 5, and the next group begins at 5.
    for (int& v : start) {
        total += v;
        v = total;
    }
    // Stored by chunk here, so that one chunk's record gives the starts for all groups together.
    for (int c = 0; c < stride; ++c)
        for (int g = 0; g < kGroups; ++g)
            m_chunks[static_cast<std::size_t>(c)].start[static_cast<std::size_t>(g)] =
                start[static_cast<std::size_t>(g * stride + c)];
    // From here the table holds the next free slot of each group and chunk. It is taken over after
    // the chunks have copied their starts.
    std::vector<int> fill = std::move(start);
    m_static.resize(static_cast<std::size_t>(total));
    m_staticBounds.assign(static_cast<std::size_t>((total + 3) / 4), BoundsQuad{});
    // Bounds of each chunk: the box around its items' spheres.
    struct Box {
        Vec3 lo, hi;
        bool any = false;
        void Add(Vec3 c, float r) {
            Vec3 l = c - Vec3{r, r, r}, h = c + Vec3{r, r, r};
            if (!any) {
                lo = l;
                hi = h;
                any = true;
                return;
            }
            lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
            hi = {std::max(hi.x, h.x), std::max(hi.y, h.y), std::max(hi.z, h.z)};
        }
    };
    std::vector<Box> box(static_cast<std::size_t>(chunks));
    m_usedGroups = 0;
    for (Item& it : m_items) {
        if (it.group < 0 || it.transparent) continue;
        // Placing in item order keeps the order of items within each group and chunk.
        int& at = fill[static_cast<std::size_t>(it.group * stride + it.chunk)];
        it.slot = at++;
        m_static[static_cast<std::size_t>(it.slot)] = m_itemInst[static_cast<std::size_t>(&it - m_items.data())];
        SetBounds(it.slot, it.center, it.radius);
        Chunk& ch = m_chunks[static_cast<std::size_t>(it.chunk)];
        box[static_cast<std::size_t>(it.chunk)].Add(it.center, it.radius);
        ++ch.opaque;
        // One bit per group, so later loops visit only the groups that occur.
        ch.groups |= 1u << it.group;
        m_usedGroups |= 1u << it.group;
    }
    // The tree, chunks first, up to a single root. Every node starts empty,
    // the spare places of a level's last block too.
    m_levelCount = 0;
    // Each level's blocks follow those of the level below. With a fan of 8, 100 chunks would give
    // levels of 100, 13, 2 and 1 nodes. With no chunks there are no blocks, which PreparePass
    // checks before it culls.
    int blocks = 0;
    for (int count = chunks;; count = (count + kFan - 1) / kFan) {
        m_levels[static_cast<std::size_t>(m_levelCount++)] = {blocks, count};
        blocks += (count + kFan - 1) / kFan;
        if (count <= 1) break;
    }
    m_nodes.assign(static_cast<std::size_t>(blocks), NodeBlock{});
    for (NodeBlock& b : m_nodes) std::fill(std::begin(b.hx), std::end(b.hx), -1.0f);
    for (int c = 0; c < chunks; ++c)
        if (box[static_cast<std::size_t>(c)].any)
            SetBox(0, c, box[static_cast<std::size_t>(c)].lo, box[static_cast<std::size_t>(c)].hi);
    // From the bottom up, because a node's box is made from the finished boxes of its children.
    // Node n of a level covers block n of the level below.
    for (int level = 1; level < m_levelCount; ++level) {
        const Level below = m_levels[static_cast<std::size_t>(level - 1)];
        for (int n = 0; n < m_levels[static_cast<std::size_t>(level)].count; ++n) {
            const NodeBlock& b = m_nodes[static_cast<std::size_t>(below.first + n)];
            Box all;
            for (int k = 0; k < kFan; ++k) {
                if (b.hx[k] < 0) continue;
                Vec3 c{b.cx[k], b.cy[k], b.cz[k]}, h{b.hx[k], b.hy[k], b.hz[k]};
                // Adding the centre as a point gives the box its first bounds, so that the Min and
                // Max below have something valid to widen.
                all.Add(c, 0);
                all.lo = Min(all.lo, c - h);
                all.hi = Max(all.hi, c + h);
            }
            if (all.any) SetBox(level, n, all.lo, all.hi);
        }
    }
}

HB_FRAME_CODE void GlRenderer::Gather(World& world, const SceneContents& scene) {
    // An item whose `seen` equals this count has been refreshed in this frame and is not refreshed
    // again, even when it is both changed and blending.
    ++m_prepares;
    std::span<GameObject* const> changed;
    bool listed = world.TakeChanged(this, changed);
    // Without a look changed since the last frame, a listed object moved and
    // its renderer need not be read.
    bool look = world.lookChanges() != m_looks;
    m_looks = world.lookChanges();
    // Without a list of changes, or with renderers added or removed, the kept items cannot be
    // patched and are made anew.
    if (m_contents != world.contentsVersion() || !listed) {
        m_contents = world.contentsVersion();
        Rebuild(world, scene);
    } else {
        for (std::size_t k = 0; k < changed.size(); ++k) {
            // The objects ahead are fetched while this one is worked on.
            constexpr std::size_t kAhead = 8;
            if (k + kAhead < changed.size()) PrefetchItem(*changed[k + kAhead]);
            GameObject* g = changed[k];
            const int first = FirstItemOf(*g);
            // Objects without a mesh item may be in the list too.
            if (first < 0) continue;
            for (auto n = static_cast<std::size_t>(first); n < m_items.size() && m_items[n].object == g; ++n)
                if (m_items[n].seen != m_prepares && !Refresh(m_items[n], look)) m_relayout = true;
        }
        // Drawn blended until a step leaves them alone, then once more where
        // they stand.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < m_blending.size(); ++k) {
            // Items in this list already have `blending` set, so Refresh adds nothing to it while
            // the loop runs.
            Item& it = m_items[static_cast<std::size_t>(m_blending[k])];
            if (it.seen != m_prepares && !Refresh(it, look)) m_relayout = true;
            if (it.object->MovedInLastStep())
                m_blending[kept++] = m_blending[k];
            else
                it.blending = false;
        }
        // The entries kept were moved to the front in order, so the rest can be cut off.
        m_blending.resize(kept);
    }
    // Done once, after all refreshes, however many items asked for it.
    if (m_relayout) Layout();
}

HB_FRAME_CODE void GlRenderer::GatherLight(const SceneContents& scene) {
    // Straight down, used without a light or when the light's forward direction has no length.
    m_lightDir = {0, -1, 0};
    // Without a light the scene shows its colours unshaded rather than black.
    m_lightColor = {0, 0, 0, 1};
    m_ambient = {1, 1, 1, 1};
    for (Light* l : scene.lights) {
        Vec3 d = l->transform().forward().Normalized();
        if (d.SqrLength() > 0) m_lightDir = d;
        // A negative intensity counts as zero and does not darken the scene.
        float i = std::max(l->intensity, 0.0f);
        m_lightColor = {l->color.r * i, l->color.g * i, l->color.b * i, 1};
        m_ambient = l->ambient;
        // The shader has room for one light, so the first in the scene is the one used.
        break;
    }
}

void GlRenderer::GatherDebugLines(const SceneContents& scene) {
    m_debugVerts.clear();
    if (!m_debug) return;
    // Collider boxes go through DebugDraw like lines drawn elsewhere and are collected with them
    // below. Objects with a rigidbody are yellow, triggers green, and the rest orange.
    for (BoxCollider* c : scene.colliders) {
        bool mover = c->gameObject().GetComponent<Rigidbody>() != nullptr;
        Color color = mover          ? Color{1, 0.85f, 0.1f, 1}
                      : c->isTrigger ? Color{0.2f, 1, 0.4f, 1}
                                     : Color{1, 0.45f, 0.1f, 1};
        DebugDraw::WireBox(c->gameObject().localToWorldMatrix(), c->center, c->size, color);
    }
    for (const DebugLine& l : DebugDraw::lines()) {
        // Two vertices per line, as GL_LINES expects.
        m_debugVerts.push_back({l.from, l.color});
        m_debugVerts.push_back({l.to, l.color});
    }
    m_stats.debugLines = static_cast<int>(DebugDraw::lines().size());
}

// Collects the visible particles of all systems together, so that those of different systems blend
// in the right order. Sorting moves small pairs instead of whole particles.
HB_FRAME_CODE void GlRenderer::PrepareParticles(const SceneContents& scene, Pass& pass) {
    // Sorted by depth as (depth, index) pairs, far to near.
    m_particleSort.clear();
    m_particleRefs.clear();
    // The view's depth row, as MultiplyPoint3x4 works it out.
    const float d0 = pass.view(2, 0), d1 = pass.view(2, 1), d2 = pass.view(2, 2), d3 = pass.view(2, 3);
    for (ParticleSystem* ps : scene.particles) {
        Hint(ps, sizeof *ps);
        HintAll(ps->particles());
        for (const Particle& p : ps->particles()) {
            // Written as a negated comparison so that a NaN size is skipped as well.
            if (p.color.a <= 0 || !(p.size > 0)) continue;
            float depth = d0 * p.position.x + d1 * p.position.y + d2 * p.position.z + d3;
            // No depth, no place to draw it; a NaN would also break the sort's ordering.
            if (!std::isfinite(depth)) continue;
            m_particleSort.push_back({depth, static_cast<int>(m_particleRefs.size())});
            // Points into the systems' own lists, which must not change until the copy below is
            // done.
            m_particleRefs.push_back(&p);
        }
    }
    HintAll(m_particleSort);
    HintAll(m_particleRefs);
    Hint(m_particleData.data(), m_particleSort.size() * sizeof m_particleData[0]);
    // Equal depths keep the order in which they were gathered, so overlapping particles do not
    // swap from frame to frame.
    std::sort(m_particleSort.begin(), m_particleSort.end(),
              [](auto& a, auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    // All cameras share one array, so this camera's range starts where the previous one ended; it
    // must be taken before anything is added.
    pass.particles = {static_cast<int>(m_particleData.size()), static_cast<int>(m_particleSort.size())};
    for (auto& [d, i] : m_particleSort) {
        const Particle& p = *m_particleRefs[static_cast<std::size_t>(i)];
        m_particleData.push_back(
            {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a});
    }
    m_stats.particles += pass.particles.count;
}

// Turns each trail into a ribbon of triangles that faces the camera, and therefore builds it again
// for each one. Points become narrower or wider and more transparent with age, from 0 when new to
// 1 at the trail's full time.
void GlRenderer::PrepareTrails(const SceneContents& scene, double now, Pass& pass, Vec3 cameraPos, Vec3 cameraRight) {
    pass.trail.first = static_cast<int>(m_trailVerts.size());
    struct P {
        Vec3 pos;
        float age;
    };
    std::vector<P> pts;
    for (TrailRenderer* tr : scene.trails) {
        // Also skips NaN, and keeps the division by the trail's time below valid.
        if (!(tr->time > 0)) continue;
        pts.clear();
        for (const auto& p : tr->points())
            pts.push_back({p.position, std::clamp(static_cast<float>((now - p.born) / tr->time), 0.0f, 1.0f)});
        // The ribbon reaches the object itself, not just its last dropped point.
        Vec3 head = tr->transform().InterpolatedPosition(m_alpha);
        // The distance test avoids a last segment of no length when the object still stands on its
        // newest point. A trail that no longer emits ends at its last point.
        if (tr->emitting && (pts.empty() || Vec3::Distance(pts.back().pos, head) > 1e-4f)) pts.push_back({head, 0});
        if (pts.size() < 2) continue;
        auto side = [&](std::size_t i) {
            // The direction at a point runs from its neighbour before to its neighbour after; at
            // either end the point itself stands in for the missing one. Crossing it with the line
            // to the camera gives the sideways axis, and when the two are parallel there is none,
            // so the camera's right is used.
            Vec3 along = pts[std::min(i + 1, pts.size() - 1)].pos - pts[i > 0 ? i - 1 : 0].pos;
            Vec3 s = Vec3::Cross(along, cameraPos - pts[i].pos).Normalized();
            return s.SqrLength() > 0 ? s : cameraRight;
        };
        // With a start width of 1 and an end width of 0, a point at age 0.25 is 0.75 wide.
        auto width = [&](float age) { return tr->startWidth + (tr->endWidth - tr->startWidth) * age; };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            // The end of one segment and the start of the next come from the same point and
            // calculation, so their edges meet without a gap.
            Vec3 sa = side(i) * (width(pts[i].age) * 0.5f), sb = side(i + 1) * (width(pts[i + 1].age) * 0.5f);
            Color ca = Fade(tr->color, 1 - pts[i].age), cb = Fade(tr->color, 1 - pts[i + 1].age);
            LineVertex a0{pts[i].pos - sa, ca}, a1{pts[i].pos + sa, ca};
            LineVertex b0{pts[i + 1].pos - sb, cb}, b1{pts[i + 1].pos + sb, cb};
            m_trailVerts.insert(m_trailVerts.end(), {a0, a1, b1, a0, b1, b0});
            ++m_stats.trailSegments;
        }
    }
    pass.trail.count = static_cast<int>(m_trailVerts.size()) - pass.trail.first;
}

// Adds instances from `first` up to but not including `end`. When they follow directly on the
// group's last run, that run is extended: 10 to 15 and then 15 to 20 become one run of ten, and so
// one draw call. Each group's ranges must therefore arrive in rising order.
HB_FRAME_CODE void GlRenderer::AddRun(Pass& pass, int group, int first, int end) {
    if (end <= first) return;
    int& last = pass.lastRun[static_cast<std::size_t>(group)];
    if (last >= 0 &&
        pass.runs[static_cast<std::size_t>(last)].first + pass.runs[static_cast<std::size_t>(last)].count == first) {
        pass.runs[static_cast<std::size_t>(last)].count += end - first;
        return;
    }
    last = static_cast<int>(pass.runs.size());
    pass.runs.push_back({group, first, end - first});
}

// Holds back a span of chunks wholly in view, so that neighbouring spans found in different nodes
// join before they are split into groups.
HB_FRAME_CODE void GlRenderer::AddSpan(int begin, int end, Pass& pass) {
    if (begin == m_spanEnd && m_spanBegin < m_spanEnd) {
        m_spanEnd = end;
        return;
    }
    FlushSpan(pass);
    m_spanBegin = begin;
    m_spanEnd = end;
}

HB_FRAME_CODE void GlRenderer::FlushSpan(Pass& pass) {
    if (m_spanBegin >= m_spanEnd) return;
    // Chunks in a row are unbroken within each group, so the starts at both ends are enough: for
    // chunks 2 to 4 a group's range runs from its start in chunk 2 to its start in chunk 5. The
    // chunks between are not read.
    const int* from = m_chunks[static_cast<std::size_t>(m_spanBegin)].start.data();
    const int* to = m_chunks[static_cast<std::size_t>(m_spanEnd)].start.data();
    Hint(from, sizeof(Chunk));
    Hint(to, sizeof(Chunk));
    // Clearing the lowest set bit each time visits the used groups in rising order.
    for (unsigned bits = m_usedGroups; bits; bits &= bits - 1) {
        int g = std::countr_zero(bits);
        AddRun(pass, g, from[g], to[g]);
    }
    m_spanBegin = m_spanEnd = 0;
}

// Tests the children of one tree node against the planes in `mask`, one bit per plane. A child
// outside any of them is dropped, one inside all of them adds its whole span of chunks, and the
// others are looked into with the planes they still cross. Children are taken in order, so chunks
// come out in rising order as AddRun needs.
HB_FRAME_CODE void GlRenderer::CullBlock(int level, int block, unsigned mask, Pass& pass) {
    const Level& at = m_levels[static_cast<std::size_t>(level)];
    const NodeBlock& b = m_nodes[static_cast<std::size_t>(at.first + block)];
    Hint(&b, sizeof b);
    // Each child's planes still to test, all children a plane at a time; a
    // child outside one has none left and is marked out.
    std::int32_t left[kFan], out[kFan];
    for (int k = 0; k < kFan; ++k) {
        left[k] = static_cast<std::int32_t>(mask);
        out[k] = b.hx[k] < 0;
    }
    for (unsigned bits = mask; bits; bits &= bits - 1) {
        int i = std::countr_zero(bits);
        const Vec4& p = m_planes[static_cast<std::size_t>(i)];
        const float ax = std::abs(p.x), ay = std::abs(p.y), az = std::abs(p.z);
        const auto drop = static_cast<std::int32_t>(~(1u << i));
        for (int k = 0; k < kFan; ++k) {
            // The first value is the distance of the box's centre, the second how far the box
            // reaches along the plane's normal. For half-extents of 1 and a normal of (0.6, 0.8,
            // 0) the reach is 1.4, so a centre at -1.5 is outside and one at 1.5 is wholly inside.
            float d = p.x * b.cx[k] + p.y * b.cy[k] + p.z * b.cz[k] + p.w;
            float e = ax * b.hx[k] + ay * b.hy[k] + az * b.hz[k];
            out[k] |= d < -e;
            // Wholly on the inner side: nothing under it need test this plane.
            left[k] &= d >= e ? drop : -1;
        }
    }
    // A level's last block may have unused places at its end.
    const int count = std::min(kFan, at.count - block * kFan);
    // What is looked at next is asked for before any of it is needed.
    for (int k = 0; k < count; ++k) {
        if (out[k] || left[k] == 0) continue;
        int node = block * kFan + k;
        if (level > 0)
            PrefetchLines(
                &m_nodes[static_cast<std::size_t>(m_levels[static_cast<std::size_t>(level - 1)].first + node)],
                sizeof(NodeBlock));
        else
            __builtin_prefetch(&m_chunks[static_cast<std::size_t>(node)]);
    }
    const int chunks = m_levels[0].count;
    for (int k = 0; k < count; ++k) {
        if (out[k]) continue;
        int node = block * kFan + k;
        if (left[k] == 0) {
            // Going down one level multiplies a node's number by the fan. With a fan of 8, node 3
            // one level above the chunks would cover chunks 24 to 31. The end is capped because
            // the last node may have fewer chunks under it.
            int first = node << (kFanBits * level);
            AddSpan(first, std::min(chunks, first + (1 << (kFanBits * level))), pass);
        } else if (level == 0) {
            CullChunk(node, static_cast<unsigned>(left[k]), pass);
        } else {
            // Planes the child lies wholly inside are already gone from its mask, so deeper levels
            // have less to test.
            CullBlock(level - 1, node, static_cast<unsigned>(left[k]), pass);
        }
    }
}

// Tests the single items of a chunk that the view cuts through, and adds what lies between the
// ones outside as runs.
HB_FRAME_CODE void GlRenderer::CullChunk(int chunk, unsigned mask, Pass& pass) {
    // Earlier spans come first in each group's runs.
    FlushSpan(pass);
    const Chunk& ch = m_chunks[static_cast<std::size_t>(chunk)];
    const int* from = ch.start.data();
    const int* to = m_chunks[static_cast<std::size_t>(chunk) + 1].start.data();
    Hint(&ch, 2 * sizeof ch);
    for (unsigned bits = ch.groups; bits; bits &= bits - 1) {
        int g = std::countr_zero(bits);
        const int first = from[g], end = to[g];
        if (end <= first) continue;
        int run = first;
        // The range need not begin or end on a block of four: slots 6 to 13 touch blocks 1 to 3.
        const int q0 = first >> 2, q1 = (end - 1) >> 2;
        Hint(&m_staticBounds[static_cast<std::size_t>(q0)], (q1 - q0 + 1) * sizeof(BoundsQuad));
        for (int q = q0; q <= q1; ++q) {
            const BoundsQuad& b = m_staticBounds[static_cast<std::size_t>(q)];
            Bits out{};
            for (unsigned planes = mask; planes; planes &= planes - 1) {
                const Vec4& p = m_planes[static_cast<std::size_t>(std::countr_zero(planes))];
                // Compares four spheres at once; a lane becomes all ones when its sphere is wholly
                // outside the plane, and the results of all planes are joined.
                out |= p.x * b.x + p.y * b.y + p.z * b.z + p.w < -b.r;
            }
            // Lanes of this group only: its first and last quads may hold others.
            const int base = q * 4, lo = std::max(first - base, 0), hi = std::min(end - base, 4);
            // Takes a different bit from each lane, giving one bit per slot. For slots 6 and up in
            // block 1, `lo` is 2 and `hi` 4, so the mask below keeps bits 2 and 3.
            unsigned gone = static_cast<unsigned>((out[0] & 1) | (out[1] & 2) | (out[2] & 4) | (out[3] & 8));
            gone &= ((1u << hi) - 1) & ~((1u << lo) - 1);
            // Each dropped item ends the current run and the next begins after it. In slots 6 to
            // 13 with 9 outside, the runs are 6 to 8 and 10 to 13; the last is added after the
            // loop.
            for (; gone; gone &= gone - 1) {
                int i = base + std::countr_zero(gone);
                AddRun(pass, g, run, i);
                run = i + 1;
            }
        }
        AddRun(pass, g, run, end);
    }
}

// Works out everything one camera draws, using the items and tree that Gather has brought up to
// date. The static data is shared by all cameras; a pass adds only ranges into it, plus its own
// stretch of the per-frame arrays.
HB_FRAME_CODE void GlRenderer::PreparePass(const SceneContents& scene, double now, Camera& cam, Pass& pass) {
    pass.camera = &cam;
    const GameObject& eye = cam.transform();
    Hint(&cam, sizeof cam);
    Hint(&eye, sizeof eye);
    Hint(&eye.world().input(), sizeof eye.world().input());
    HintAll(pass.opaque);
    HintAll(pass.transparent);
    HintAll(pass.runs);
    // Blended with the same alpha as the moving objects, so camera and objects are shown at the
    // same moment.
    const Vec3 camPos = eye.InterpolatedPosition(m_alpha);
    const Quat camRot = eye.InterpolatedRotation(m_alpha);
    // The camera's scale is left out, so a scaled parent does not stretch the picture.
    pass.view = Mat4::TRS(camPos, camRot, Vec3::One()).Inverse();
    pass.proj = cam.projectionMatrix();
    pass.viewProj = pass.proj * pass.view;
    pass.clear = cam.backgroundColor;
    // Passes are reused between frames, so clearing their lists keeps the memory already
    // allocated.
    pass.opaque.clear();
    pass.transparent.clear();
    // Kept in a member because CullBlock and CullChunk read the planes from there.
    m_planes = FrustumPlanes(pass.viewProj);
    const auto& planes = m_planes;
    const Vec3 camForward = camRot * Vec3::Forward();

    // Opaque instances are runs of the static data, by group: a node of the
    // bounds tree out of view adds none, one wholly in view the span of
    // chunks under it, one partly in view what its children add.
    pass.runs.clear();
    pass.lastRun.fill(-1);
    m_spanBegin = m_spanEnd = 0;
    // Starts at the top level with all six planes to test, a mask of 63.
    if (!m_nodes.empty()) CullBlock(m_levelCount - 1, 0, (1u << planes.size()) - 1, pass);
    FlushSpan(pass);
    int drawn = 0;
    // Batches by group; a few groups, so a pass over the runs for each.
    for (unsigned bits = m_usedGroups; bits; bits &= bits - 1) {
        const int g = std::countr_zero(bits);
        for (const Run& r : pass.runs) {
            if (r.group != g) continue;
            // The fields are mesh, mirrored, first instance, count and whether the batch reads the
            // per-frame buffer instead of the static one.
            pass.opaque.push_back({g / 2, (g % 2) == 1, r.first, r.count, false});
            drawn += r.count;
        }
    }
    // Every opaque item is in a run or out of view.
    m_stats.culled += static_cast<int>(m_static.size()) - drawn;

    // Transparent ones sorted far to near and grouped where neighbours share
    // a mesh.
    HintAll(m_transparentItems);
    m_sortKeys.clear();
    for (int i : m_transparentItems) {
        const Item& it = m_items[static_cast<std::size_t>(i)];
        if (!SphereVisible(planes, it.center, it.radius)) {
            ++m_stats.culled;
            continue;
        }
        // Depth is measured along the camera's forward axis to the centre of the item's sphere, so
        // large items that overlap are ordered by their centres alone.
        m_sortKeys.push_back({Vec3::Dot(it.center - camPos, camForward), i});
    }
    // Equal depths keep item order, without the buffer a stable sort allocates.
    std::sort(m_sortKeys.begin(), m_sortKeys.end(),
              [](auto& a, auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    for (auto& [depth, i] : m_sortKeys) {
        const Item& it = m_items[static_cast<std::size_t>(i)];
        int mesh = it.group / 2;
        bool mirrored = (it.group % 2) == 1;
        // Only neighbours in the sorted order are joined, as joining others would break the
        // far-to-near blending. Their instances are appended one after another, so raising the
        // count is enough.
        if (!pass.transparent.empty() && pass.transparent.back().mesh == mesh &&
            pass.transparent.back().mirrored == mirrored)
            ++pass.transparent.back().count;
        else
            pass.transparent.push_back({mesh, mirrored, static_cast<int>(m_instances.size()), 1, true});
        m_instances.push_back(m_itemInst[static_cast<std::size_t>(i)]);
        ++drawn;
    }
    m_stats.meshInstances += drawn;

    // Only trails need the camera's right, which walks its parents.
    PrepareTrails(scene, now, pass, camPos, scene.trails.empty() ? Vec3{} : cam.transform().right());
    PrepareParticles(scene, pass);
}

// Notes memory that this frame reads, for PrefetchHints to ask for at the start of the next. Once
// the table is full further hints are dropped, which affects speed alone.
HB_FRAME_CODE void GlRenderer::Hint(const void* p, std::size_t bytes) {
    if (p && bytes > 0 && m_hintCount < m_hints.size()) m_hints[m_hintCount++] = {p, bytes};
}

HB_FRAME_CODE void GlRenderer::PrefetchHints(const World& world) {
    for (const char* at = __start_hb_frame_code; at < __stop_hb_frame_code; at += 64) __builtin_prefetch(at);
    PrefetchLines(this, sizeof *this);
    PrefetchLines(&world, sizeof world);
    // The ranges are from the last frame and may have been freed since. A prefetch of a bad
    // address does not fault, and nothing is read through these pointers.
    for (std::size_t i = 0; i < m_hintCount; ++i) PrefetchLines(m_hints[i].p, m_hints[i].bytes);
    m_hintCount = 0;
}

// Reads the world and leaves all that Submit needs in members. The order matters: the scene is
// collected first, items are brought up to date next, and the cameras cull last.
HB_FRAME_CODE void GlRenderer::Prepare(World& world, int width, int height) {
    PrefetchHints(world);
    m_stats = {};
    m_width = width;
    m_height = height;
    m_passCount = 0;
    m_alpha = world.renderAlpha();
    m_instances.clear();
    m_particleData.clear();
    m_trailVerts.clear();
    m_debugVerts.clear();
    // Submit makes the same test, so a window without area skips both halves.
    if (width <= 0 || height <= 0) return;
    const SceneContents& scene = m_collector.Collect(world);
    Gather(world, scene);
    GatherLight(scene);
    GatherDebugLines(scene);
    HintAll(scene.cameras);
    HintAll(scene.lights);
    HintAll(scene.particles);
    HintAll(scene.trails);
    HintAll(m_blending);
    for (Light* l : scene.lights) {
        Hint(l, sizeof *l);
        Hint(&l->gameObject(), sizeof(GameObject));
    }
    HintAll(m_cameras);
    HintAll(m_passes);

    std::vector<Camera*>& cameras = m_cameras;
    cameras.assign(scene.cameras.begin(), scene.cameras.end());
    // By depth, keeping scene order among equals; an insertion sort of a few
    // needs no buffer, where a stable sort would allocate one each frame.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras[j]->depth < cameras[j - 1]->depth; --j)
            std::swap(cameras[j], cameras[j - 1]);
    m_stats.cameras = static_cast<int>(cameras.size());
    // Grows but does not shrink, so spare passes keep their lists for later. It is done before the
    // loop, which holds references into the vector.
    if (m_passes.size() < cameras.size()) m_passes.resize(cameras.size());
    for (Camera* cam : cameras) {
        Pass& pass = m_passes[m_passCount];
        // The lowest camera clears; later ones draw over it.
        pass.clears = m_passCount == 0;
        PreparePass(scene, world.time().time, *cam, pass);
        ++m_passCount;
    }
}

// Draws each batch with one instanced call, setting the culling side, front face and instance
// pointers for it.
void GlRenderer::DrawMeshes(const std::vector<Batch>& batches) {
    constexpr GLsizei stride = sizeof(Instance);
    for (const Batch& b : batches) {
        const Mesh& mesh = m_meshes[b.mesh];
        if (mesh.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // Outward faces wind clockwise on screen in this left-handed setup;
        // a mirroring transform turns them round.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glBindVertexArray(mesh.vao);
        // An attribute pointer takes the buffer bound at the time it is set, so the right one must
        // be bound first.
        glBindBuffer(GL_ARRAY_BUFFER, b.stream ? m_instanceVbo : m_staticVbo);
        // The first instance is chosen by moving the pointers, since OpenGL 3.3 has no draw call
        // that takes a base instance.
        auto base = static_cast<std::size_t>(b.first) * stride;
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, emission)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++m_stats.drawCalls;
    }
}

// The same vertices serve for triangles, used by trails, and for lines, used by debug drawing; an
// empty range costs no state change.
void GlRenderer::DrawLines(GLenum mode, GLuint buffer, Range range, const Mat4& viewProj) {
    if (range.count <= 0) return;
    m_lineProgram.Use();
    glUniformMatrix4fv(m_uLineViewProj, 1, GL_FALSE, viewProj.m.data());
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glDrawArrays(mode, range.first, range.count);
    ++m_stats.drawCalls;
}

void GlRenderer::Submit(World& world) {
    if (m_width <= 0 || m_height <= 0) {
        // Lines are cleared even when nothing is drawn, or they would pile up while the window has
        // no area.
        DebugDraw::Clear();
        return;
    }
    auto upload = [](GLuint buffer, const void* data, std::size_t bytes) {
        if (bytes == 0) return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Allocating the buffer anew each frame lets the driver hand out fresh memory instead of
        // waiting for draws that still use the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    };
    upload(m_instanceVbo, m_instances.data(), m_instances.size() * sizeof(Instance));
    // The static data goes up whole after a layout, else only the chunks
    // that changed, each group's part of a chunk being one range.
    if (m_uploadAll) {
        glBindBuffer(GL_ARRAY_BUFFER, m_staticVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_static.size() * sizeof(Instance)), m_static.data(),
                     GL_STATIC_DRAW);
        m_uploadAll = false;
    } else if (!m_dirtyChunks.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_staticVbo);
        for (int c : m_dirtyChunks) {
            const int* from = m_chunks[static_cast<std::size_t>(c)].start.data();
            const int* to = m_chunks[static_cast<std::size_t>(c) + 1].start.data();
            for (unsigned bits = m_chunks[static_cast<std::size_t>(c)].groups; bits; bits &= bits - 1) {
                int g = std::countr_zero(bits);
                // The buffer has kept its size since the last full upload, as a new size comes
                // only from Layout, so this range lies inside it.
                int first = from[g], end = to[g];
                if (end > first)
                    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * sizeof(Instance),
                                    static_cast<GLsizeiptr>(end - first) * sizeof(Instance), m_static.data() + first);
            }
        }
    }
    // Flags and list are reset together; a flag left set would keep its chunk from being listed
    // again.
    for (int c : m_dirtyChunks) m_chunks[static_cast<std::size_t>(c)].dirty = false;
    m_dirtyChunks.clear();
    upload(m_particleVbo, m_particleData.data(), m_particleData.size() * sizeof(m_particleData[0]));
    upload(m_trailVbo, m_trailVerts.data(), m_trailVerts.size() * sizeof(LineVertex));
    upload(m_debugVbo, m_debugVerts.data(), m_debugVerts.size() * sizeof(LineVertex));

    glViewport(0, 0, m_width, m_height);
    glDepthMask(GL_TRUE);
    // Without a camera nothing else clears the window, so it is made black.
    if (m_passCount == 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (int p = 0; p < m_passCount; ++p) {
        const Pass& pass = m_passes[p];
        // Comes before the clear, so that a camera with effects clears its own image. The result
        // is not needed: in either case the right framebuffer is bound for what follows.
        m_effects.BeginCamera(pass.camera.Get(), m_width, m_height, pass.clears);
        // GL obeys the depth mask when it clears, so writing must be on or the old depths would
        // stay.
        glDepthMask(GL_TRUE);
        if (pass.clears) {
            glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // The picture so far is kept and its depths are dropped, so this camera's objects
            // cover it whatever their distance.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        m_meshProgram.Use();
        glUniformMatrix4fv(m_uMeshViewProj, 1, GL_FALSE, pass.viewProj.m.data());
        glUniform3f(m_uLightDir, m_lightDir.x, m_lightDir.y, m_lightDir.z);
        glUniform3f(m_uLightColor, m_lightColor.r, m_lightColor.g, m_lightColor.b);
        glUniform3f(m_uAmbient, m_ambient.r, m_ambient.g, m_ambient.b);
        DrawMeshes(pass.opaque);

        // Blended layers read depth but do not write it.
        glEnable(GL_BLEND);
        // Alpha is combined separately, so that it adds up as coverage: 0.5 drawn over an opaque
        // pixel leaves 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawMeshes(pass.transparent);
        // Trails and particles are flat and may be seen from either side.
        glDisable(GL_CULL_FACE);
        DrawLines(GL_TRIANGLES, m_trailVbo, pass.trail, pass.viewProj);

        if (pass.particles.count > 0) {
            m_particleProgram.Use();
            glUniformMatrix4fv(m_uParticleView, 1, GL_FALSE, pass.view.m.data());
            glUniformMatrix4fv(m_uParticleProj, 1, GL_FALSE, pass.proj.m.data());
            glBindVertexArray(m_particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
            // This camera's particles start part of the way into the shared buffer.
            auto base = static_cast<std::size_t>(pass.particles.first) * sizeof(m_particleData[0]);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(base));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<void*>(base + 4 * sizeof(float)));
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, pass.particles.count);
            ++m_stats.drawCalls;
        }

        if (!m_debugVerts.empty()) {
            // Boxes inside solid geometry are the ones a designer looks for.
            glDisable(GL_DEPTH_TEST);
            DrawLines(GL_LINES, m_debugVbo, {0, static_cast<int>(m_debugVerts.size())}, pass.viewProj);
            glEnable(GL_DEPTH_TEST);
        }
        // Set back before the effects run, because EndCamera saves and restores the state it finds
        // here.
        glDepthMask(GL_TRUE);
        m_effects.EndCamera();
    }
    m_effects.EndFrame();

    // Drawn after the last camera's effects, so the interface is not altered by them.
    m_ui.Draw(world, m_width, m_height);
    if (m_debug && !m_overlay.empty()) {
        // The text grows with the window but stays readable in a small one: 21 at a height of
        // 1080, and 12 for heights below 650.
        int size = std::max(12, m_height / 50);
        m_ui.DrawLabel(m_overlay, static_cast<float>(m_overlayLeft) + static_cast<float>(size) * 0.5f,
                       static_cast<float>(m_overlayTop) + static_cast<float>(size) * 0.5f, size, {1, 1, 1, 1});
    }
    m_stats.drawCalls += m_ui.drawCalls();
    glBindVertexArray(0);
    m_ui.EndFrame();
    // Debug lines last for one frame and must be drawn again for the next.
    DebugDraw::Clear();
}

void GlRenderer::Render(World& world, int width, int height) {
    Prepare(world, width, height);
    Submit(world);
}
