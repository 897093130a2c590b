// RunWindowed end to end: a scene built in code, rendered off screen and
// written as a PNG, then checked pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "OffscreenGl.h"
#include "platform/Log.h"
#include "platform/audio/AudioDevice.h"
#include "platform/sdl/SdlRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace fs = std::filesystem;

namespace {
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

std::optional<Png> LoadPng(const fs::path& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    Png p{w, h, std::vector<unsigned char>(data, data + static_cast<std::size_t>(w) * h * 3)};
    stbi_image_free(data);
    return p;
}

#define SKIP_IF_NO_GL(code)                                                           \
    do {                                                                              \
        if ((code) == kExitNoDisplay || (code) == kExitNoOpenGL)                      \
            GTEST_SKIP() << "no off-screen OpenGL here (exit code " << (code) << ")"; \
    } while (0)

// A small window: enough for checks that are not about pixels.
WindowOptions Small() {
    WindowOptions o;
    o.width = 320;
    o.height = 200;
    return o;
}

GameObject& UiChild(World& world, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& g = world.CreateObject(name, &parent);
    auto& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.sizeDelta = size;
    g.SetLocalPosition({pos.x, pos.y, 0});
    return g;
}

// Counts steps, so a test can see how many frames ran and on which dt.
struct FrameCounter : Component {
    int frames = 0;
    float lastDt = 0;
    void Update() override {
        ++frames;
        lastDt = Time::deltaTime();
    }
};

class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseOffscreenDrivers();
        dir = fs::temp_directory_path() / ("hb_window_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Builds the scene: a red cube ahead of the camera, lit from the front;
    // a green image at the top left and white text at the bottom centre.
    void BuildScene(World& world, float lightIntensity = 1) {
        AddCamera(world);
        AddFrontLight(world, lightIntensity);
        AddMesh(world, MeshShape::Cube, {0, 0, 0}, {0.9f, 0.1f, 0.1f, 1});
        GameObject& canvas = world.CreateObject("canvas");
        canvas.AddComponent<Canvas>();
        GameObject& img = UiChild(world, canvas, "image", {0, 1}, {20, -20}, {200, 100});
        img.AddComponent<Image>().color = {0.1f, 0.8f, 0.2f, 1};
        GameObject& label = UiChild(world, canvas, "label", {0.5f, 0}, {0, 40}, {600, 120});
        auto& t = label.AddComponent<Text>();
        t.text = "HOPBEAT";
        t.fontSize = 80;
        t.color = Color::White();
    }
    // Runs and loads the PNG, or says why the test cannot run here.
    std::optional<Png> Shoot(World& world, WindowOptions o, std::string& skip) {
        o.width = 640;
        o.height = 400;
        if (o.screenshotPath.empty()) o.screenshotPath = (dir / "shot.png").string();
        int code = RunWindowed(world, o);
        if (code == kExitNoDisplay || code == kExitNoOpenGL) {
            skip = "no off-screen OpenGL here (exit code " + std::to_string(code) + ")";
            return std::nullopt;
        }
        EXPECT_EQ(code, 0);
        auto png = LoadPng(o.screenshotPath);
        EXPECT_TRUE(png) << "no readable PNG at " << o.screenshotPath;
        return png;
    }
    fs::path dir;
};
}  // namespace

TEST_F(WindowRunTest, RendersTheSceneAndItsUiIntoTheScreenshot) {
    World world;
    BuildScene(world);
    std::string skip;
    auto png = Shoot(world, {}, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 640);
    ASSERT_EQ(png->height, 400);

    // The cube's front face, head-on to the light: its colour fully lit.
    Rgb cube = png->at(320, 200);
    EXPECT_GT(cube.r, 200) << ToText(cube);
    EXPECT_LT(cube.g, 70) << ToText(cube);
    EXPECT_LT(cube.b, 70) << ToText(cube);

    // The image: canvas (20, -20) from the top left, 200×100, at half scale.
    Rgb image = png->at(60, 35);
    EXPECT_NEAR(image.r, 26, 3) << ToText(image);
    EXPECT_NEAR(image.g, 204, 3) << ToText(image);
    EXPECT_NEAR(image.b, 51, 3) << ToText(image);
    Rgb pastImage = png->at(115, 35);
    EXPECT_NEAR(pastImage.r, 48, 3) << "right of the image is background: " << ToText(pastImage);

    // The background colour where nothing is drawn.
    for (auto [x, y] : {std::pair{600, 100}, std::pair{30, 200}, std::pair{620, 390}}) {
        Rgb bg = png->at(x, y);
        EXPECT_NEAR(bg.r, 48, 2) << x << "," << y << " " << ToText(bg);
        EXPECT_NEAR(bg.g, 76, 2) << x << "," << y << " " << ToText(bg);
        EXPECT_NEAR(bg.b, 120, 2) << x << "," << y << " " << ToText(bg);
    }

    // The label: white glyph pixels inside its box (x 170..470, y 320..380)
    // and none beside it.
    int inside = 0, beside = 0;
    for (int y = 320; y < 380; ++y) {
        for (int x = 170; x < 470; ++x) {
            Rgb p = png->at(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++inside;
        }
        for (int x = 0; x < 160; ++x) {
            Rgb p = png->at(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++beside;
        }
    }
    EXPECT_GT(inside, 400) << "the text was not drawn";
    EXPECT_EQ(beside, 0);
}

TEST_F(WindowRunTest, TheCubeIsLitByTheLight) {
    std::string skip;
    World lit;
    BuildScene(lit, 1);
    auto a = Shoot(lit, {}, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    World dark;
    BuildScene(dark, 0);
    WindowOptions o;
    o.screenshotPath = (dir / "dark.png").string();
    auto b = Shoot(dark, o, skip);
    ASSERT_TRUE(a && b);
    Rgb withLight = a->at(320, 200), ambientOnly = b->at(320, 200);
    // Ambient alone is 0.35 of the colour's red.
    EXPECT_NEAR(ambientOnly.r, 0.9 * 0.35 * 255, 4) << ToText(ambientOnly);
    EXPECT_GT(withLight.r, ambientOnly.r + 100) << ToText(withLight) << " vs " << ToText(ambientOnly);
}

TEST_F(WindowRunTest, RunsTheAskedFramesOnTheFixedStep) {
    World world;
    BuildScene(world);
    auto& counter = world.CreateObject("counter").AddComponent<FrameCounter>();
    WindowOptions o;
    o.frames = 5;
    o.fixedDt = 0.05;
    std::string skip;
    auto png = Shoot(world, o, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    // Five frames of 0.05 s are fifteen steps of 1/60 s.
    EXPECT_EQ(counter.frames, 15);
    EXPECT_FLOAT_EQ(counter.lastDt, static_cast<float>(StepClock::kStep));
    EXPECT_EQ(world.onRender, nullptr) << "the render hook is taken back";
    EXPECT_EQ(AudioDevice::Current(), nullptr) << "fixed-step runs are silent, like headless ones";
}

TEST_F(WindowRunTest, AWorldThatQuitsEndsTheRunWithItsCode) {
    struct QuitAtThree : Component {
        int n = 0;
        void Update() override {
            if (++n == 3) gameObject().world().RequestQuit(7);
        }
    };
    UseOffscreenDrivers();
    World world;
    BuildScene(world);
    auto& q = world.CreateObject("quit").AddComponent<QuitAtThree>();
    WindowOptions o = Small();
    o.frames = 100;
    int code = RunWindowed(world, o);
    SKIP_IF_NO_GL(code);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(q.n, 3);
}

TEST_F(WindowRunTest, RealTimeRunsWithoutASoundCardStaySilentAndSaySo) {
    // A driver name that does not exist stands in for a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    World world;
    auto& counter = world.CreateObject("counter").AddComponent<FrameCounter>();
    CaptureLog log;
    WindowOptions o = Small();
    o.frames = 3;
    int code = RunWindowed(world, o);
    SKIP_IF_NO_GL(code);
    EXPECT_EQ(code, 0);
    EXPECT_LE(counter.frames, 3 * StepClock::kMaxStepsPerFrame);
    if (counter.frames > 0) EXPECT_FLOAT_EQ(counter.lastDt, static_cast<float>(StepClock::kStep));
    int said = 0;
    for (const std::string& line : log.Texts())
        if (line.rfind("audio: no sound device (", 0) == 0 && line.find("the game runs silent") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1) << "said once";
    EXPECT_EQ(AudioDevice::Current(), nullptr);
}

TEST_F(WindowRunTest, RealTimeFramesComeNoFasterThanTheDisplayRefreshes) {
    // The off-screen driver accepts vsync and never waits: without pacing
    // the loop would spin, and game time (the sum of real frame times) would
    // hardly move.
    World world;
    WindowOptions o = Small();
    o.frames = 12;
    auto start = std::chrono::steady_clock::now();
    int code = RunWindowed(world, o);
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SKIP_IF_NO_GL(code);
    // The 11 frames after the first each last a refresh (display rates above
    // 240 Hz are not expected), and game time moved with them.
    EXPECT_GT(spent, 11.0 / 240.0);
    EXPECT_GE(world.time().frameCount, 2);
}

TEST_F(WindowRunTest, AStopFlagEndsTheRun) {
    World world;
    auto& counter = world.CreateObject("counter").AddComponent<FrameCounter>();
    std::atomic<bool> stop{true};
    WindowOptions o = Small();
    o.stop = &stop;
    int code = RunWindowed(world, o);
    SKIP_IF_NO_GL(code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(counter.frames, 0);
}

TEST_F(WindowRunTest, AScreenshotThatCannotBeWrittenIsAnError) {
    World world;
    BuildScene(world);
    WindowOptions o = Small();
    o.screenshotPath = (dir / "no-such-folder" / "shot.png").string();
    int code = RunWindowed(world, o);
    SKIP_IF_NO_GL(code);
    EXPECT_EQ(code, kExitScreenshotFailed);
}

namespace {
// Posts a key press into SDL's queue on a given frame, as a player would.
struct PressKeyOnFrame : Component {
    int frame = 2;
    SDL_Keycode key = SDLK_F12;
    Uint16 mod = 0;
    int n = 0;
    void Update() override {
        if (++n != frame) return;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};

// Runs in `dir` and comes back.
struct InFolder {
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
};
}  // namespace

TEST_F(WindowRunTest, F12WritesAScreenshotIntoTheCurrentFolderAndLogsIt) {
    World world;
    BuildScene(world);
    world.CreateObject("keys").AddComponent<PressKeyOnFrame>();
    CaptureLog log;
    WindowOptions o = Small();
    o.frames = 5;
    int code;
    {
        InFolder here(dir);
        code = RunWindowed(world, o);
    }
    SKIP_IF_NO_GL(code);
    ASSERT_EQ(code, 0);
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("hopbeat-", 0) == 0) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_TRUE(log.Contains("screenshot: " + fs::absolute(shots[0]).string()))
        << ::testing::PrintToString(log.Texts());
    auto png = LoadPng(shots[0]);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 320);
    Rgb cube = png->at(160, 100);
    EXPECT_GT(cube.r, 200) << "the frame, not an empty buffer: " << ToText(cube);
}

TEST_F(WindowRunTest, CtrlQEndsTheRun) {
    World world;
    auto& keys = world.CreateObject("keys").AddComponent<PressKeyOnFrame>();
    keys.key = SDLK_q;
    keys.mod = KMOD_LCTRL;
    auto& counter = world.CreateObject("counter").AddComponent<FrameCounter>();
    WindowOptions o = Small();
    o.frames = 50;
    o.fixedDt = StepClock::kStep;  // one step a frame
    int code = RunWindowed(world, o);
    SKIP_IF_NO_GL(code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(counter.frames, 2) << "the frame after the keypress does not run";
}

namespace {
// No X server, no Wayland, and (unless `driver`) no driver named.
struct NoDisplay {
    std::string display;
    explicit NoDisplay(const char* driver) {
        const char* d = std::getenv("DISPLAY");
        display = d ? d : "";
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (driver)
            setenv("SDL_VIDEODRIVER", driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    ~NoDisplay() {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    }
};
}  // namespace

TEST(WindowRunNoDisplay, AScreenshotIsDrawnOffScreen) {
    NoDisplay none(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path shot = fs::temp_directory_path() / ("hb_noscreen_" + std::to_string(::getpid()) + ".png");
    World world;
    AddCamera(world, {1, 0, 0, 1});
    WindowOptions o = Small();
    o.screenshotPath = shot.string();
    int code = RunWindowed(world, o);
    if (code == kExitNoOpenGL) GTEST_SKIP() << "no off-screen OpenGL here";
    ASSERT_EQ(code, 0);
    auto png = LoadPng(shot);
    fs::remove(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(10, 10).r, 255);
}

TEST(WindowRunNoDisplay, SaysSoAndSuggestsHeadless) {
    // No display and no fallback for a window a player would look at.
    NoDisplay none(nullptr);
    World world;
    WindowOptions o;
    o.frames = 1;
    testing::internal::CaptureStderr();
    int code = RunWindowed(world, o);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, kExitNoDisplay);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(world.time().frameCount, 0);
}
