// The renderer's own CPU cost per frame for a generated 10,000-tile level,
// against an empty scene, in the same run, on SDL's off-screen video driver.
// The empty scene is the level without its tiles and obstacles: the same
// camera, light, HUD and particle effect, so that the ratio is what the tiles
// cost (it used to be a camera and a HUD only, which charged the effect's
// particles to the tiles).
//
// The timed figure is GlRenderer::Prepare: gathering the scene, culling it
// for each camera, batching and sorting, filling the instance arrays. The
// `submit_us` counter is Submit (uploads, state, draw calls, the UI) with the
// GL work finished outside the timed region; on a machine without a GPU it
// still holds the software driver's vertex processing, which runs inside the
// draw calls, so it says more about the driver than about this code. It
// also evicts a level frame's caches and not the empty scene's, so the
// `_cold` pair overwrites them after every Submit: both frames start cold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Caches.h"
#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
constexpr int kW = 1280, kH = 720;

// One window and renderer for the whole run.
struct Gl {
    SdlWindow window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
    Gl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (window.Open("bench", kW, kH, false, false, &error) != SdlWindow::OpenResult::Ok) return;
        renderer = std::make_unique<GlRenderer>();
        if (!renderer->Init(&error)) renderer.reset();
    }
    ~Gl() { renderer.reset(); }
};
Gl& TheGl() {
    static Gl gl;
    return gl;
}

enum class Scene { Empty, Level, LevelAllInView };

std::vector<GameObject*> g_tiles;

// A runner level: five lanes of floor tiles, every seventh row with an
// obstacle (a wedge or a turned cube) and a trigger box, a HUD and a
// 100-particle effect. The empty scene has all but the tiles and obstacles.
void Build(World& world, Scene scene, int tiles) {
    world.input().SetWindowSize({kW, kH});
    // The runner's follow camera: a short stretch of the level in view.
    GameObject& cam = world.CreateObject("camera");
    cam.AddComponent<Camera>();
    cam.SetPosition({0, 4, 2});
    cam.SetEulerAngles({25, 0, 0});
    GameObject& light = world.CreateObject("light");
    light.SetEulerAngles({50, -30, 0});
    light.AddComponent<Light>();
    GameObject& canvas = world.CreateObject("hud");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 4; ++i) {
        GameObject& g = world.CreateObject("hud item", &canvas);
        g.AddComponent<RectTransform>().sizeDelta = {300, 60};
        g.SetLocalPosition({-500.0f + 330 * i, 340, 0});
        g.AddComponent<Image>().color = {0, 0, 0, 0.4f};
        g.AddComponent<Text>().text = "Score " + std::to_string(1000 * i);
    }
    GameObject& fx = world.CreateObject("fx");
    fx.SetPosition({0, 1, 10});
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.burstCount = 100;
    ps.startLifetime = 1000;
    ps.Play();
    // The level's frame without its tiles: the same camera, light, HUD and
    // effect, so that the ratio to it is the tiles' cost alone.
    if (scene == Scene::Empty) return;
    int rows = tiles / 5;
    for (int i = 0; i < tiles; ++i) {
        int row = i / 5, lane = i % 5 - 2;
        GameObject& t = world.CreateObject("tile");
        g_tiles.push_back(&t);
        t.SetPosition({static_cast<float>(lane), 0, static_cast<float>(row)});
        t.SetLocalScale({0.95f, 0.3f, 0.95f});
        auto& r = t.AddComponent<MeshRenderer>();
        r.SetColor((row + lane) % 2 ? Color{0.9f, 0.5f, 0.2f, 1} : Color{0.3f, 0.6f, 0.9f, 1});
        t.AddComponent<BoxCollider>();
        if (lane == 0 && row % 7 == 3) {
            GameObject& o = world.CreateObject("obstacle");
            o.SetPosition({static_cast<float>(row % 3 - 1), 0.7f, static_cast<float>(row)});
            o.SetEulerAngles({0, static_cast<float>(row * 13 % 90), 0});
            auto& m = o.AddComponent<MeshRenderer>();
            m.SetMesh(row % 2 ? MeshShape::Wedge : MeshShape::Cube);
            m.SetColor({0.9f, 0.9f, 0.95f, 1});
            o.AddComponent<BoxCollider>().isTrigger = true;
        }
    }
    if (scene == Scene::LevelAllInView) {
        // High above, looking down the whole length.
        cam.SetPosition({0, 60, -40});
        cam.LookAt({0, 0, static_cast<float>(rows) * 0.5f});
        cam.GetComponent<Camera>()->farClipPlane = 5000;
    }
}

void BM_Render(benchmark::State& state, Scene scene, bool evict) {
    Gl& gl = TheGl();
    if (!gl.renderer) {
        state.SkipWithError(("no off-screen OpenGL: " + gl.error).c_str());
        return;
    }
    World world;
    g_tiles.clear();
    Build(world, scene, static_cast<int>(state.range(0)));
    world.Step(1.0 / 60);  // starts components, settles transforms
    // The first frame builds the static batches, once per level: milliseconds
    // that would otherwise be spread over the fixed iteration count.
    gl.renderer->Prepare(world, kW, kH);
    gl.renderer->Submit(world);
    glFinish();
    // Movers: the first tiles bob up and down between frames (untimed), so
    // the timed frame redoes their items and their runs' bounds.
    auto movers = std::min<std::size_t>(static_cast<std::size_t>(state.range(1)), g_tiles.size());
    double submit = 0;
    float bob = 0;
    for (auto _ : state) {
        bob = bob > 0 ? 0 : 0.01f;
        for (std::size_t i = 0; i < movers; ++i) {
            Vec3 p = g_tiles[i]->position();
            g_tiles[i]->SetPosition({p.x, bob, p.z});
        }
        auto t0 = std::chrono::steady_clock::now();
        gl.renderer->Prepare(world, kW, kH);
        auto t1 = std::chrono::steady_clock::now();
        gl.renderer->Submit(world);
        auto t2 = std::chrono::steady_clock::now();
        glFinish();
        if (evict) Bench::EvictCaches();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        submit += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["submit_us"] = benchmark::Counter(submit * 1e6 / static_cast<double>(state.iterations()));
    const RenderStats& s = gl.renderer->stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["meshes_drawn"] = s.meshInstances;
    state.counters["culled"] = s.culled;
}
}  // namespace

// The timed part is short and the untimed GL work long: a short minimum keeps
// the run to seconds on a software rasteriser, and the level frames (whose
// GL work is milliseconds on one) run a fixed count instead.
BENCHMARK_CAPTURE(BM_Render, empty, Scene::Empty, false)
    ->Args({0, 0})
    ->UseManualTime()
    ->MinTime(0.1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Render, level_follow_camera, Scene::Level, false)
    ->Args({10000, 0})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Render, level_all_in_view, Scene::LevelAllInView, false)
    ->Args({10000, 0})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// The cost per moving item: the follow camera's frame with 1,000 of the tiles
// moved before it, against the same frame with none (movers=0 above).
BENCHMARK_CAPTURE(BM_Render, level_follow_camera_moving, Scene::Level, false)
    ->Args({10000, 1000})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// Both frames from caches overwritten after the last frame's Submit.
BENCHMARK_CAPTURE(BM_Render, empty_cold, Scene::Empty, true)
    ->Args({0, 0})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Render, level_follow_camera_cold, Scene::Level, true)
    ->Args({10000, 0})
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
