#include "platform/sdl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace {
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
    // Inverse transpose keeps normals right under non-uniform scale.
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = iColor;
    vEmission = iEmission;
}
)";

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

struct Plane {
    float a, b, c, d;
};

// The six planes of a view-projection matrix, pointing inwards.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Plane, 6> p;
    const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i) {
        const auto& r = *rows[i];
        p[i * 2] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
        p[i * 2 + 1] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]};
    }
    for (auto& q : p) {
        float l = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
        if (l > 0) q = {q.a / l, q.b / l, q.c / l, q.d / l};
    }
    return p;
}

bool SphereVisible(const std::array<Plane, 6>& planes, Vec3 c, float r) {
    for (const Plane& p : planes)
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return false;
    return true;
}

Color Fade(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

bool Finite(const float* m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}
}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (Mesh& m : m_meshes) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    GLuint buffers[] = {m_instanceVbo, m_particleQuad, m_particleVbo, m_lineVbo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (m_particleVao) glDeleteVertexArrays(1, &m_particleVao);
    if (m_lineVao) glDeleteVertexArrays(1, &m_lineVao);
    if (m_debug) DebugDraw::SetEnabled(false);
}

bool GlRenderer::Init(std::string* error) {
    if (!m_meshProgram.Build("mesh", kMeshVertex, kMeshFragment, error) ||
        !m_particleProgram.Build("particle", kParticleVertex, kParticleFragment, error) ||
        !m_lineProgram.Build("line", kLineVertex, kLineFragment, error) || !m_ui.Init(error))
        return false;
    m_uMeshViewProj = m_meshProgram.Uniform("uViewProj");
    m_uLightDir = m_meshProgram.Uniform("uLightDir");
    m_uLightColor = m_meshProgram.Uniform("uLightColor");
    m_uAmbient = m_meshProgram.Uniform("uAmbient");
    m_uParticleView = m_particleProgram.Uniform("uView");
    m_uParticleProj = m_particleProgram.Uniform("uProj");
    m_uLineViewProj = m_lineProgram.Uniform("uViewProj");

    glGenBuffers(1, &m_instanceVbo);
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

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
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &m_lineVao);
    glGenBuffers(1, &m_lineVbo);
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    return true;
}

void GlRenderer::SetDebugDrawing(bool on) {
    m_debug = on;
    DebugDraw::SetEnabled(on);
}

void GlRenderer::Gather(World& world) {
    m_items.clear();
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled()) continue;
        int shape = static_cast<int>(r->mesh);
        if (shape < 0 || shape >= MeshBuilder::kShapeCount) continue;
        const Mat4& m = r->gameObject().localToWorldMatrix();
        // A broken transform must not poison the frame.
        if (!Finite(m.m.data())) continue;
        Vec3 cx{m.m[0], m.m[1], m.m[2]}, cy{m.m[4], m.m[5], m.m[6]}, cz{m.m[8], m.m[9], m.m[10]};
        float scale = std::max({cx.Length(), cy.Length(), cz.Length()});
        float det = Vec3::Dot(cx, Vec3::Cross(cy, cz));
        Item it;
        it.model = m.m.data();
        it.center = {m.m[12], m.m[13], m.m[14]};
        it.radius = m_meshes[shape].radius * scale;
        it.color = r->color;
        it.emission = r->emission;
        it.mesh = shape;
        it.mirrored = det < 0;
        it.transparent = r->color.a < 0.999f;
        m_items.push_back(it);
    }
}

void GlRenderer::SetupLight(World& world) {
    m_lightDir = {0, -1, 0};
    // Without a light the scene shows its colours unshaded rather than black.
    m_lightColor = {0, 0, 0, 1};
    m_ambient = {1, 1, 1, 1};
    for (Light* l : world.FindObjectsOfType<Light>()) {
        if (!l->enabled()) continue;
        Vec3 d = l->transform().forward().Normalized();
        if (d.SqrLength() > 0) m_lightDir = d;
        float i = std::max(l->intensity, 0.0f);
        m_lightColor = {l->color.r * i, l->color.g * i, l->color.b * i, 1};
        m_ambient = l->ambient;
        break;
    }
}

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
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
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

void GlRenderer::DrawParticles(World& world, const Mat4& view, const Mat4& proj) {
    m_particleSort.clear();
    for (ParticleSystem* ps : world.FindObjectsOfType<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        for (const Particle& p : ps->particles()) {
            if (p.color.a <= 0 || !(p.size > 0)) continue;
            float depth = view.MultiplyPoint3x4(p.position).z;
            m_particleSort.push_back(
                {depth,
                 {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a}});
        }
    }
    if (m_particleSort.empty()) return;
    std::sort(m_particleSort.begin(), m_particleSort.end(), [](auto& a, auto& b) { return a.first > b.first; });
    m_particleData.clear();
    for (auto& [d, v] : m_particleSort) m_particleData.push_back(v);
    m_stats.particles += static_cast<int>(m_particleData.size());

    m_particleProgram.Use();
    glUniformMatrix4fv(m_uParticleView, 1, GL_FALSE, view.m.data());
    glUniformMatrix4fv(m_uParticleProj, 1, GL_FALSE, proj.m.data());
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_particleData.size() * sizeof(m_particleData[0])),
                 m_particleData.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(m_particleData.size()));
    ++m_stats.drawCalls;
}

void GlRenderer::BuildTrails(World& world, Vec3 cameraPos, Vec3 cameraRight) {
    m_trailVerts.clear();
    double now = world.time().time;
    for (TrailRenderer* tr : world.FindObjectsOfType<TrailRenderer>()) {
        if (!tr->enabled() || !(tr->time > 0)) continue;
        struct P {
            Vec3 pos;
            float age;
        };
        std::vector<P> pts;
        for (const auto& p : tr->points())
            pts.push_back({p.position, std::clamp(static_cast<float>((now - p.born) / tr->time), 0.0f, 1.0f)});
        // The ribbon reaches the object itself, not just its last dropped point.
        Vec3 head = tr->transform().position();
        if (tr->emitting && (pts.empty() || Vec3::Distance(pts.back().pos, head) > 1e-4f)) pts.push_back({head, 0});
        if (pts.size() < 2) continue;
        auto side = [&](std::size_t i) {
            Vec3 along = pts[std::min(i + 1, pts.size() - 1)].pos - pts[i > 0 ? i - 1 : 0].pos;
            Vec3 s = Vec3::Cross(along, cameraPos - pts[i].pos).Normalized();
            return s.SqrLength() > 0 ? s : cameraRight;
        };
        auto width = [&](float age) { return tr->startWidth + (tr->endWidth - tr->startWidth) * age; };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 sa = side(i) * (width(pts[i].age) * 0.5f), sb = side(i + 1) * (width(pts[i + 1].age) * 0.5f);
            Color ca = Fade(tr->color, 1 - pts[i].age), cb = Fade(tr->color, 1 - pts[i + 1].age);
            LineVertex a0{pts[i].pos - sa, ca}, a1{pts[i].pos + sa, ca};
            LineVertex b0{pts[i + 1].pos - sb, cb}, b1{pts[i + 1].pos + sb, cb};
            m_trailVerts.insert(m_trailVerts.end(), {a0, a1, b1, a0, b1, b0});
            ++m_stats.trailSegments;
        }
    }
}

void GlRenderer::DrawLines(const std::vector<LineVertex>& v, GLenum mode, const Mat4& viewProj) {
    if (v.empty()) return;
    m_lineProgram.Use();
    glUniformMatrix4fv(m_uLineViewProj, 1, GL_FALSE, viewProj.m.data());
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(LineVertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
    ++m_stats.drawCalls;
}

void GlRenderer::DrawCamera(World& world, Camera& cam, bool first, int width, int height) {
    Mat4 view = cam.viewMatrix();
    Mat4 proj = cam.projectionMatrix();
    Mat4 viewProj = proj * view;
    auto planes = FrustumPlanes(viewProj);
    Vec3 camPos = cam.transform().position();
    Vec3 camForward = cam.transform().forward();

    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    if (first) {
        Color bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Opaque instances grouped by mesh and mirroring; transparent ones sorted
    // far to near and grouped where neighbours share a mesh.
    m_instances.clear();
    m_opaque.clear();
    m_transparent.clear();
    m_sortKeys.clear();
    std::array<std::vector<int>, MeshBuilder::kShapeCount * 2> groups;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const Item& it = m_items[i];
        if (!SphereVisible(planes, it.center, it.radius)) {
            ++m_stats.culled;
            continue;
        }
        if (it.transparent)
            m_sortKeys.push_back({Vec3::Dot(it.center - camPos, camForward), i});
        else
            groups[it.mesh * 2 + (it.mirrored ? 1 : 0)].push_back(i);
    }
    auto push = [&](const Item& it) {
        Instance inst;
        std::memcpy(inst.model, it.model, sizeof inst.model);
        inst.color[0] = it.color.r;
        inst.color[1] = it.color.g;
        inst.color[2] = it.color.b;
        inst.color[3] = it.color.a;
        inst.emission = it.emission;
        m_instances.push_back(inst);
    };
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        if (groups[g].empty()) continue;
        m_opaque.push_back(
            {g / 2, (g % 2) == 1, static_cast<int>(m_instances.size()), static_cast<int>(groups[g].size())});
        for (int i : groups[g]) push(m_items[i]);
    }
    std::stable_sort(m_sortKeys.begin(), m_sortKeys.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [depth, i] : m_sortKeys) {
        const Item& it = m_items[i];
        if (!m_transparent.empty() && m_transparent.back().mesh == it.mesh &&
            m_transparent.back().mirrored == it.mirrored)
            ++m_transparent.back().count;
        else
            m_transparent.push_back({it.mesh, it.mirrored, static_cast<int>(m_instances.size()), 1});
        push(it);
    }
    m_stats.meshInstances += static_cast<int>(m_instances.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    if (!m_instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)),
                     m_instances.data(), GL_STREAM_DRAW);
        m_meshProgram.Use();
        glUniformMatrix4fv(m_uMeshViewProj, 1, GL_FALSE, viewProj.m.data());
        glUniform3f(m_uLightDir, m_lightDir.x, m_lightDir.y, m_lightDir.z);
        glUniform3f(m_uLightColor, m_lightColor.r, m_lightColor.g, m_lightColor.b);
        glUniform3f(m_uAmbient, m_ambient.r, m_ambient.g, m_ambient.b);
        DrawMeshes(m_opaque);
    }

    // Blended layers read depth but do not write it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!m_transparent.empty()) {
        m_meshProgram.Use();
        DrawMeshes(m_transparent);
    }
    glDisable(GL_CULL_FACE);
    BuildTrails(world, camPos, cam.transform().right());
    DrawLines(m_trailVerts, GL_TRIANGLES, viewProj);
    DrawParticles(world, view, proj);

    if (m_debug && !m_debugVerts.empty()) {
        // Boxes inside solid geometry are the ones a designer looks for.
        glDisable(GL_DEPTH_TEST);
        DrawLines(m_debugVerts, GL_LINES, viewProj);
        glEnable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::Render(World& world, int width, int height) {
    m_stats = {};
    if (width > 0 && height > 0) {
        Gather(world);
        SetupLight(world);

        m_debugVerts.clear();
        if (m_debug) {
            for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>()) {
                if (!c->enabled()) continue;
                bool mover = c->gameObject().GetComponent<Rigidbody>() != nullptr;
                Color color = mover          ? Color{1, 0.85f, 0.1f, 1}
                              : c->isTrigger ? Color{0.2f, 1, 0.4f, 1}
                                             : Color{1, 0.45f, 0.1f, 1};
                DebugDraw::WireBox(c->gameObject().localToWorldMatrix(), c->center, c->size, color);
            }
            for (const DebugLine& l : DebugDraw::lines()) {
                m_debugVerts.push_back({l.from, l.color});
                m_debugVerts.push_back({l.to, l.color});
            }
            m_stats.debugLines = static_cast<int>(DebugDraw::lines().size());
        }

        auto cameras = world.FindObjectsOfType<Camera>();
        cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](Camera* c) { return !c->enabled(); }),
                      cameras.end());
        std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        m_stats.cameras = static_cast<int>(cameras.size());
        glViewport(0, 0, width, height);
        if (cameras.empty()) {
            glDepthMask(GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (std::size_t i = 0; i < cameras.size(); ++i) DrawCamera(world, *cameras[i], i == 0, width, height);

        m_ui.Draw(world, width, height);
        m_stats.drawCalls += m_ui.drawCalls();
        if (m_debug && !m_overlay.empty()) {
            int size = std::max(12, height / 50);
            m_ui.DrawLabel(m_overlay, static_cast<float>(size) * 0.5f, static_cast<float>(size) * 0.5f, size,
                           {1, 1, 1, 1});
        }
        glBindVertexArray(0);
        m_ui.EndFrame();
    }
    DebugDraw::Clear();
}
