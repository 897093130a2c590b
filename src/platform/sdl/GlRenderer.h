// Draws the world with OpenGL 3.3: every active camera in order of depth
// (the first clears to its background colour, later ones draw over it), the
// mesh renderers lit by the first active light, the particle effects and
// trails blended on top, the debug lines when debug drawing is on, and the UI
// last. Renderers with the same mesh are drawn as one instanced call, after
// culling against each camera's view, so a long level costs a handful of
// draw calls (counted in stats()).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/sdl/GlCameraEffects.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/MeshBuilder.h"
#include "platform/sdl/SceneCollector.h"
#include "platform/sdl/UiRenderer.h"

class Camera;
class MeshRenderer;
class Light;
struct Particle;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;      // 3D and UI
    int meshInstances = 0;  // mesh renderers drawn, summed over cameras
    int culled = 0;         // mesh renderers outside a camera's view
    int particles = 0;
    int trailSegments = 0;
    int debugLines = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the GL context current; false with the reason when a shader does
    // not build.
    bool Init(std::string* error);
    // Draws one frame into the current framebuffer of `width`×`height` pixels:
    // Prepare then Submit.
    void Render(World& world, int width, int height);
    // The CPU side of a frame: what each camera sees, batched and sorted.
    // Touches no GL state.
    void Prepare(World& world, int width, int height);
    // Hands the prepared frame to GL, then draws the UI over it.
    void Submit(World& world);

    // F1: collider boxes and the game's DebugDraw lines, and an overlay.
    void SetDebugDrawing(bool on);
    bool debugDrawing() const { return m_debug; }
    // Shown at the top left while debug drawing is on.
    void SetOverlayText(std::string text) { m_overlay = std::move(text); }
    // Where the debug line starts, when a tool's panels cover the top left.
    void SetOverlayCorner(int left, int top) {
        m_overlayLeft = left;
        m_overlayTop = top;
    }
    const RenderStats& stats() const { return m_stats; }
    UiRenderer& ui() { return m_ui; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        float radius = 0;
        bool doubleSided = false;
    };
    struct Instance {
        float model[16];
        float color[4];
        float emission;
    };
    static constexpr int kGroups = MeshBuilder::kShapeCount * 2;  // mesh × mirrored
    // One mesh renderer as last drawn, on one cache line: a move reads and
    // writes this, its object and its instance. Opaque ones also sit at
    // `slot` in the static instance data; transparent ones are sorted each
    // frame.
    struct alignas(64) Item {
        const GameObject* object = nullptr;
        MeshRenderer* renderer = nullptr;  // valid while the contents are
        Vec3 center;
        float radius = 0;
        float scale2 = -1;  // the largest squared axis scale `radius` is for
        int group = -1;     // -1: not drawn (an unknown mesh, a broken transform)
        int chunk = 0;
        int slot = -1;
        bool transparent = false;
        bool blending = false;  // in m_blending
        long long seen = -1;    // the Prepare that last refreshed it
    };
    // A run of neighbouring items culled together first: a level's tiles lie
    // in order, so most chunks are wholly in or wholly out of view. Its
    // bounds are level 0's nodes in m_nodes. One line holds it and where its
    // groups' instances begin, which culling reads with it: a cold frame
    // pays for every line and page it touches.
    struct alignas(64) Chunk {
        // Group g's instances are m_static[start[g]...], up to the next
        // chunk's start[g]; the last chunk is only a row of ends.
        std::array<int, kGroups> start{};
        int opaque = 0;
        unsigned groups = 0;  // bit per group with items here
        bool dirty = false;   // its static data changed since the upload
    };
    struct Batch {
        int mesh;
        bool mirrored;
        int first, count;  // in m_static, or in m_instances when `stream`
        bool stream;
    };
    struct LineVertex {
        Vec3 position;
        Color color;
    };
    struct Range {
        int first = 0, count = 0;
    };
    struct Run {
        int group = 0, first = 0, count = 0;
    };
    // One camera's part of the frame; ranges index the frame-wide arrays.
    struct Pass {
        Ref<Camera> camera;
        Mat4 view, proj, viewProj;
        Color clear;
        bool clears = false;
        std::vector<Batch> opaque, transparent;
        // Of m_static, in the order culling found them, all groups in one
        // block; lastRun[g] is group g's latest, which the next may extend.
        std::vector<Run> runs;
        std::array<int, kGroups> lastRun{};
        Range particles, trail;
    };

    // Brings the items up to date: all of them when the contents changed,
    // else the objects the world lists as changed and those still blending.
    void Gather(World& world, const SceneContents& scene);
    void Rebuild(const World& world, const SceneContents& scene);
    // Re-reads one item, its renderer's look only when `look`; returns false
    // when it must move to another batch.
    bool Refresh(Item& it, bool look);
    // Grows a chunk's bounds, and its ancestors', to hold a sphere.
    void Grow(int chunk, Vec3 center, float radius);
    // Whether node `node` of level `level` holds the box around `center`
    // with half sizes `half`.
    bool Holds(int level, int node, Vec3 center, Vec3 half) const {
        const NodeBlock& b =
            m_nodes[static_cast<std::size_t>(m_levels[static_cast<std::size_t>(level)].first + (node >> kFanBits))];
        int k = node & (kFan - 1);
        return b.hx[k] >= 0 && std::abs(center.x - b.cx[k]) + half.x <= b.hx[k] &&
               std::abs(center.y - b.cy[k]) + half.y <= b.hy[k] && std::abs(center.z - b.cz[k]) + half.z <= b.hz[k];
    }
    // The index of `g`'s first item in m_items, or -1.
    int FirstItemOf(const GameObject& g) const;
    // Asks for the lines a Refresh of `g`'s first item will touch.
    // Always inlined: GCC drops a call to a function that only loads and
    // prefetches, as one without effect, and the prefetches with it.
    [[gnu::always_inline]] inline void PrefetchItem(const GameObject& g);
    // Sets a node's box from its corners, a little larger so that culling
    // with it never decides otherwise than testing what is inside would.
    void SetBox(int level, int node, Vec3 lo, Vec3 hi);
    // Orders the static data by group, then chunk, then item, and builds
    // the bounds tree over the chunks.
    void Layout();
    // Culls the up to kFan nodes of one block of the tree, and what is under
    // them, against the planes in `mask` (the ones their parent straddles),
    // adding what is seen to runs.
    void CullBlock(int level, int block, unsigned mask, Pass& pass);
    void CullChunk(int chunk, unsigned mask, Pass& pass);
    // Wholly seen chunks are gathered into spans [m_spanBegin, m_spanEnd):
    // one range of the static data per group.
    void AddSpan(int begin, int end, Pass& pass);
    void FlushSpan(Pass& pass);
    void AddRun(Pass& pass, int group, int first, int end);
    // After a Submit the frame's data has mostly left the caches, and one
    // miss found after another costs a memory round trip each. What a frame
    // read is noted (a hint, not a reference: a stale one costs nothing) and
    // asked for all at once at the start of the next, with the code every
    // frame runs, so the misses overlap.
    void Hint(const void* p, std::size_t bytes);
    template <class T>
    void HintAll(const std::vector<T>& v) {
        Hint(v.data(), v.size() * sizeof(T));
    }
    void PrefetchHints(const World& world);
    void GatherLight(const SceneContents& scene);
    void GatherDebugLines(const SceneContents& scene);
    void PreparePass(const SceneContents& scene, double now, Camera& camera, Pass& pass);
    void PrepareParticles(const SceneContents& scene, Pass& pass);
    void PrepareTrails(const SceneContents& scene, double now, Pass& pass, Vec3 cameraPos, Vec3 cameraRight);
    void DrawMeshes(const std::vector<Batch>& batches);
    void DrawLines(GLenum mode, GLuint buffer, Range range, const Mat4& viewProj);

    GlProgram m_meshProgram, m_particleProgram, m_lineProgram;
    GLint m_uMeshViewProj = -1, m_uLightDir = -1, m_uLightColor = -1, m_uAmbient = -1;
    GLint m_uParticleView = -1, m_uParticleProj = -1, m_uLineViewProj = -1;
    std::array<Mesh, MeshBuilder::kShapeCount> m_meshes{};
    GLuint m_instanceVbo = 0, m_staticVbo = 0;
    GLuint m_particleVao = 0, m_particleQuad = 0, m_particleVbo = 0;
    GLuint m_lineVao = 0, m_trailVbo = 0, m_debugVbo = 0;

    int m_width = 0, m_height = 0;
    SceneCollector m_collector;
    std::vector<Item> m_items;  // in scene order
    // Each item's instance while it has no place in m_static (transparent
    // ones), and where an opaque one's is kept across a layout.
    std::vector<Instance> m_itemInst;
    std::vector<int> m_itemOfObject;  // first item by GameObject::objectIndex(), -1: none
    std::vector<int> m_blending, m_transparentItems;
    std::vector<Chunk> m_chunks;  // and one row of ends
    // Opaque instances by group, then chunk (see Chunk::start). Uploaded
    // whole after a layout, else chunk by chunk as they change.
    std::vector<Instance> m_static;
    // Each instance's sphere, for chunks partly in view: four slots to a
    // line, coordinate by coordinate, so one pass tests four against a plane.
    using Lanes = float __attribute__((vector_size(16)));
    struct alignas(64) BoundsQuad {
        Lanes x, y, z, r;
    };
    std::vector<BoundsQuad> m_staticBounds;  // slot s in lane s % 4 of quad s / 4
    void SetBounds(int slot, Vec3 center, float radius);
    unsigned m_usedGroups = 0;
    // The bounds tree: level 0 is the chunks, each node above holds up to
    // kFan of the level below. A node's bounds are a box: a level's tiles
    // make long thin runs, which a sphere bounds badly. Nodes sit in blocks
    // of kFan siblings, coordinate by coordinate, so one pass tests a whole
    // block against a plane; a half size < 0 marks a node with no opaque
    // item. The children of node n are block n of the level below.
    static constexpr int kFanBits = 4;
    static constexpr int kFan = 1 << kFanBits;
    struct alignas(64) NodeBlock {
        float cx[kFan], cy[kFan], cz[kFan];  // centres
        float hx[kFan], hy[kFan], hz[kFan];  // half sizes
    };
    struct Level {
        int first = 0, count = 0;  // first block in m_nodes, nodes
    };
    // Inside the renderer rather than a block of their own. Each level has
    // a kFan-th of the one below, so an int's worth of chunks needs 9.
    static constexpr int kMaxLevels = 9;
    std::array<Level, kMaxLevels> m_levels{};
    int m_levelCount = 0;
    std::vector<NodeBlock> m_nodes;
    std::vector<int> m_dirtyChunks;
    bool m_uploadAll = true, m_relayout = false;
    unsigned m_contents = 0;
    unsigned m_looks = 0;  // World::lookChanges() at the last gather
    long long m_prepares = 0;
    std::array<Vec4, 6> m_planes{};  // the pass's view planes, {normal, offset}, pointing inwards
    int m_spanBegin = 0, m_spanEnd = 0;
    struct Hinted {
        const void* p;
        std::size_t bytes;
    };
    std::array<Hinted, 96> m_hints{};
    std::size_t m_hintCount = 0;
    std::vector<Camera*> m_cameras;
    std::vector<Pass> m_passes;
    int m_passCount = 0;
    std::vector<Instance> m_instances;
    std::vector<std::pair<float, int>> m_sortKeys;
    std::vector<std::array<float, 8>> m_particleData;
    std::vector<std::pair<float, int>> m_particleSort;
    std::vector<const Particle*> m_particleRefs;
    std::vector<LineVertex> m_trailVerts, m_debugVerts;

    Mat4 m_blended;  // an item's matrix between the last two steps, while Refresh reads it
    Vec3 m_lightDir{0, -1, 0};
    Color m_lightColor{0, 0, 0, 1}, m_ambient{1, 1, 1, 1};
    bool m_debug = false;
    // Between the last two simulation steps: transforms are drawn blended.
    float m_alpha = 1;
    std::string m_overlay;
    int m_overlayLeft = 0, m_overlayTop = 0;
    RenderStats m_stats;
    UiRenderer m_ui;
    GlCameraEffects m_effects;
};
