// What the renderer draws, read straight back from an off-screen window.
#include <gtest/gtest.h>

#include <limits>

#include "OffscreenGl.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugDraw.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
// The pixel positions written out in the tests below are worked out for this window size; changing
// it moves what they sample.
constexpr int kW = 320, kH = 200;
const Color kBg{0.2f, 0.2f, 0.2f, 1};

// Each channel is compared on its own. The default slack of 3 takes up rounding and small
// differences between GL drivers.
bool Near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
// The byte colour the screen should show for a float colour: clamped, scaled and rounded, so kBg's
// 0.2 becomes 51.
Rgb Bytes(Color c) {
    auto q = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {q(c.r), q(c.g), q(c.b)};
}

// GoogleTest builds a new fixture for each test, so each one gets its own window and renderer and
// no cached meshes or text carry over. The test bodies start with SKIP_WITHOUT_GL, before anything
// is drawn.
class GlRendererTest : public ::testing::Test {
protected:
    GlRendererTest() : gl(kW, kH) {}
    // Runs after a failed ASSERT too. The DebugDraw list is static and outlives the fixture, so
    // debug drawing must not stay on for the next test.
    void TearDown() override { gl.renderer.SetDebugDrawing(false); }
    // Counts matching pixels over the whole frame, for tests where the exact place does not
    // matter. A tolerance of 0 asks for exact matches, which lets a test state that the full frame
    // is one colour.
    int CountNear(const Frame& f, Rgb c, int tol = 20) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (Near(f.at(x, y), c, tol)) ++n;
        return n;
    }
    static GameObject& AddCanvas(World& world) {
        GameObject& canvas = world.CreateObject("canvas");
        canvas.AddComponent<Canvas>();
        return canvas;
    }
    // Position and size are in canvas units, relative to the parent. In this window four units
    // make one pixel, so a position of {-100, 0} under a canvas lands 25 pixels left of the
    // centre, at x 135.
    Image& AddImage(World& world, GameObject& parent, Vec2 pos, Vec2 size, Color color) {
        GameObject& g = world.CreateObject("image", &parent);
        auto& rt = g.AddComponent<RectTransform>();
        rt.sizeDelta = size;
        g.SetLocalPosition({pos.x, pos.y, 0});
        auto& img = g.AddComponent<Image>();
        img.color = color;
        return img;
    }
    OffscreenGl gl;
};
}  // namespace

TEST_F(GlRendererTest, TenThousandIdenticalTilesAreOneDrawCall) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg).transform().SetPosition({0, 0, -120});
    // A 100 by 100 grid, x and y from -50 to 49. Cubes scaled to 0.8 leave gaps of 0.2, and the
    // camera stands far enough back that none is culled.
    for (int i = 0; i < 10000; ++i)
        AddMesh(world, MeshShape::Cube, {static_cast<float>(i % 100) - 50, static_cast<float>(i / 100) - 50, 0},
                {0.2f, 0.6f, 0.9f, 1}, {0.8f, 0.8f, 0.8f});
    Frame f = gl.Draw(world);
    const RenderStats& s = gl.renderer.stats();
    EXPECT_EQ(s.meshInstances, 10000);
    EXPECT_EQ(s.culled, 0);
    // Same shape, same look and same facing: the whole grid must go out as one instanced batch.
    EXPECT_EQ(s.drawCalls, 1);
    // With no light the colour arrives as it is: 0.2, 0.6 and 0.9 become 51, 153 and 230. The
    // statistics alone would not show that pixels were really written, so an eighth of the window,
    // 8000 pixels, must have this colour.
    EXPECT_GT(CountNear(f, {51, 153, 230}, 3), kW * kH / 8) << "the tiles were drawn";
}

TEST_F(GlRendererTest, EachMeshShapeIsItsOwnBatchAndMirroredOnesAreApart) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg).transform().SetPosition({0, 0, -30});
    for (int s = 0; s < MeshBuilder::kShapeCount; ++s)
        for (int i = 0; i < 3; ++i)
            AddMesh(world, static_cast<MeshShape>(s), {static_cast<float>(s * 2 - 5), static_cast<float>(i * 2 - 2), 0},
                    Color::White());
    // A negative scale on one axis reverses the winding of the triangles, so this cube cannot
    // share a batch with the plain ones: culling by winding would remove the wrong faces. It adds
    // one instance and one draw call.
    AddMesh(world, MeshShape::Cube, {0, 5, 0}, Color::White(), {-1, 1, 1});
    gl.Draw(world);
    EXPECT_EQ(gl.renderer.stats().meshInstances, MeshBuilder::kShapeCount * 3 + 1);
    EXPECT_EQ(gl.renderer.stats().drawCalls, MeshBuilder::kShapeCount + 1);
}

TEST_F(GlRendererTest, WhatIsOutsideTheViewIsCulled) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, Color::Red());
    AddMesh(world, MeshShape::Cube, {0, 0, -10}, Color::Red());   // behind the camera
    AddMesh(world, MeshShape::Cube, {0, 0, 2000}, Color::Red());  // past the far plane
    AddMesh(world, MeshShape::Cube, {40, 0, 0}, Color::Red());    // far to the side
    gl.Draw(world);
    // The two counters split the meshes between them: 1 drawn and 3 culled make the 4 added.
    EXPECT_EQ(gl.renderer.stats().meshInstances, 1);
    EXPECT_EQ(gl.renderer.stats().culled, 3);
}

TEST_F(GlRendererTest, WithoutALightColoursShowUnshaded) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, {0.8f, 0.4f, 0.2f, 1});
    Frame f = gl.Draw(world);
    // 0.8, 0.4 and 0.2 times 255 give 204, 102 and 51.
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {204, 102, 51})) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, FacesTurnedFromTheLightGetOnlyAmbient) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    // Light coming from the right: the face towards the camera is side-on.
    GameObject& lg = world.CreateObject("light");
    // Forward is +z; a turn of -90 degrees about y makes it -x, so the light travels left. The
    // face towards the camera has normal -z, at a right angle to that, and its diffuse part is
    // zero.
    lg.SetRotation(Quat::Euler(0, -90, 0));
    auto& light = lg.AddComponent<Light>();
    light.ambient = {0.25f, 0.25f, 0.25f, 1};
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, Color::White());
    Frame f = gl.Draw(world);
    // White times an ambient of 0.25 is 63.75, which rounds to 64.
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {64, 64, 64})) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, EmissionGlowsWhateverTheLight) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    // The light is given 0 and its ambient is black, so any green on the screen has to come from
    // the emission: 0.8 times 255 is 204.
    AddFrontLight(world, 0).ambient = {0, 0, 0, 1};
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, {0, 0.8f, 0, 1}).SetEmission(1);
    Frame f = gl.Draw(world);
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {0, 204, 0})) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, AMirroredCubeStillShowsItsFrontFace) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    AddFrontLight(world);
    // If the mirrored cube were culled like a plain one, its front face would vanish and the
    // inside of its far face would show, unlit. A second cube, spanning x 1 to 2, gives the right
    // brightness to compare with.
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, Color::White(), {-1, 1, 1});
    AddMesh(world, MeshShape::Cube, {1.5f, 0, 0}, Color::White());
    Frame f = gl.Draw(world);
    Rgb mirrored = f.at(kW / 2, kH / 2);
    // The plain cube's front face, right of it.
    Rgb plain = f.at(kW / 2 + 43, kH / 2);
    EXPECT_TRUE(Near(mirrored, plain, 2)) << ToText(mirrored) << " vs " << ToText(plain);
    EXPECT_GT(mirrored.r, 240) << "front-lit, not the dark inside of a back face";
}

TEST_F(GlRendererTest, QuadsAreSeenFromBothSides) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    auto& q = AddMesh(world, MeshShape::Quad, {0, 0, 0}, Color::Green());
    // Half a turn puts the quad's back to the camera. Were it culled like a cube's back face, the
    // background would show instead of green.
    q.transform().SetRotation(Quat::Euler(0, 180, 0));
    Frame f = gl.Draw(world);
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {0, 255, 0})) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, TransparentMeshesBlendOverWhatIsBehind) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 1, 1});
    AddMesh(world, MeshShape::Quad, {0, 0, 0}, {1, 0, 0, 0.5f}, {4, 4, 1});
    Frame f = gl.Draw(world);
    // Half of red over half of blue: 0.5 times 255 is 127.5 in both channels, so 128 with a little
    // slack for rounding.
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {128, 0, 128}, 3)) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, CamerasDrawInDepthOrderAndOnlyTheFirstClears) {
    SKIP_WITHOUT_GL(gl);
    World world;
    // Made in the opposite order to their depth.
    Camera& top = AddCamera(world, {0, 1, 0, 1});
    top.depth = 5;
    Camera& base = AddCamera(world, {0, 0, 1, 1});
    base.depth = -1;
    Frame f = gl.Draw(world);
    EXPECT_EQ(gl.renderer.stats().cameras, 2);
    // The camera at depth -1 goes first and clears to blue; the one at depth 5 draws over it
    // without clearing. Green here would mean that creation order won or that the second camera
    // cleared as well.
    EXPECT_TRUE(Near(f.at(5, 5), {0, 0, 255})) << ToText(f.at(5, 5));
}

TEST_F(GlRendererTest, ADisabledCameraDrawsNothing) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {1, 0, 0, 1}).SetEnabled(false);
    Frame f = gl.Draw(world);
    EXPECT_EQ(gl.renderer.stats().cameras, 0);
    // The camera's red must not appear, not even as a clear. The frame still has a defined
    // content, black, rather than what an earlier frame left.
    EXPECT_TRUE(Near(f.at(5, 5), {0, 0, 0})) << "no camera: black, " << ToText(f.at(5, 5));
}

TEST_F(GlRendererTest, ParticlesAreDrawnBlended) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 0, 1});
    GameObject& g = world.CreateObject("fx");
    auto& ps = g.AddComponent<ParticleSystem>();
    // No speed keeps the burst stacked at the origin, the long lifetime keeps it alive until the
    // draw, and equal start and end colours make the result independent of age.
    ps.startSpeed = 0;
    ps.startSize = 1.5f;
    ps.startLifetime = 10;
    ps.startColor = {1, 1, 0, 1};
    ps.endColor = {1, 1, 0, 1};
    ps.burstCount = 5;
    ps.emissionRate = 0;
    ps.Play();
    Frame f = gl.Draw(world);
    EXPECT_EQ(gl.renderer.stats().particles, 5);
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {255, 255, 0}, 5)) << ToText(f.at(kW / 2, kH / 2));
    // A pixel near the corner, far from the burst.
    EXPECT_TRUE(Near(f.at(20, 20), {0, 0, 0})) << "soft round particles, not the whole screen";
}

// A particle whose place is not a number has no depth to sort by: it is left
// out, and the sort of the others stays well defined.
TEST_F(GlRendererTest, ParticlesAtNoPlaceAreLeftOut) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 0, 1});
    auto emit = [&](Vec3 at, int count) {
        GameObject& g = world.CreateObject("fx");
        g.SetPosition(at);
        auto& ps = g.AddComponent<ParticleSystem>();
        ps.startSpeed = 0;
        ps.startSize = 1.5f;
        ps.startLifetime = 10;
        ps.startColor = ps.endColor = {1, 1, 0, 1};
        ps.burstCount = count;
        ps.emissionRate = 0;
        ps.Play();
    };
    // Comparisons with NaN are false both ways, which breaks the ordering std::sort relies on. The
    // bad bursts are made before and after the good one and have NaN in different coordinates, so
    // the good particles lie between them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    emit({nan, 0, 0}, 40);
    emit({0, 0, 0}, 5);
    emit({0, nan, 1}, 40);
    Frame f = gl.Draw(world);
    // 85 particles are emitted, but just the 5 with a real place are counted.
    EXPECT_EQ(gl.renderer.stats().particles, 5);
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), {255, 255, 0}, 5)) << ToText(f.at(kW / 2, kH / 2));
}

TEST_F(GlRendererTest, TrailsFollowTheirObject) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 0, 1});
    GameObject& g = world.CreateObject("runner");
    auto& trail = g.AddComponent<TrailRenderer>();
    // Long enough that no point of the trail expires during the test.
    trail.time = 100;
    trail.startWidth = trail.endWidth = 0.4f;
    trail.color = {0, 1, 1, 1};
    // Left to right across the view, a frame per step.
    for (int i = 0; i <= 10; ++i) {
        // From x -2 to 2 in steps of 0.4. The eleven places give up to ten segments; the test asks
        // for more than five, so it does not depend on exactly how points are dropped or merged.
        g.SetPosition({-2.0f + 0.4f * static_cast<float>(i), 0, 0});
        world.Step(1.0 / 60);
    }
    Frame f = gl.Draw(world);
    EXPECT_GT(gl.renderer.stats().trailSegments, 5);
    // Samples left, middle and right along the path must all be cyan, so the ribbon has no gaps
    // there. The check 40 pixels off the path then shows that it has a limited width.
    for (int x : {kW / 2 - 60, kW / 2, kW / 2 + 60})
        EXPECT_TRUE(Near(f.at(x, kH / 2), {0, 255, 255}, 10)) << x << " " << ToText(f.at(x, kH / 2));
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2 - 40), {0, 0, 0})) << "a ribbon, not a wall";
}

TEST_F(GlRendererTest, DebugDrawingShowsColliderBoxesAndGameLinesOnlyWhenOn) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 0, 1});
    GameObject& box = world.CreateObject("trigger");
    box.AddComponent<BoxCollider>().size = {2, 2, 2};
    struct Liner : Component {
        // Drawn from Update, as a game would, so the line is recorded anew on each step.
        void Update() override { DebugDraw::Line({-3, -1.5f, 0}, {3, -1.5f, 0}, {1, 0, 1, 1}); }
    };
    world.CreateObject("liner").AddComponent<Liner>();

    Frame off = gl.Draw(world);
    // Tolerance 0 over the whole frame: not one of the 64000 pixels may differ from black.
    EXPECT_EQ(CountNear(off, {0, 0, 0}, 0), kW * kH) << "nothing to see without debug drawing";

    gl.renderer.SetDebugDrawing(true);
    Frame on = gl.Draw(world);
    // 12 edges of the collider's box plus the one line from Liner. A higher count would mean that
    // lines of an earlier frame were still held.
    EXPECT_EQ(gl.renderer.stats().debugLines, 13);
    EXPECT_GT(CountNear(on, {51, 255, 102}, 40), 100) << "trigger boxes are green";
    EXPECT_GT(CountNear(on, {255, 0, 255}, 40), 100) << "the game's own line";

    gl.renderer.SetDebugDrawing(false);
    // Turning it off must also drop what the last frame recorded, or the old lines would show
    // here.
    Frame again = gl.Draw(world);
    EXPECT_EQ(CountNear(again, {0, 0, 0}, 0), kW * kH);
}

TEST_F(GlRendererTest, ImagesFillFromTheLeftAndRoundTheirCorners) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    GameObject& canvas = AddCanvas(world);
    // 400×200 canvas units at the centre; the canvas is 800 high in a window
    // 200 high, so a quarter of that in pixels.
    Image& bar = AddImage(world, canvas, {0, 0}, {400, 200}, Color::White());
    // Half of 110..210 leaves 110..160 filled, so x 130 is inside and x 190 is past the end.
    bar.fillAmount = 0.5f;
    Frame f = gl.Draw(world);
    // The image spans x 110..210, y 75..125.
    EXPECT_TRUE(Near(f.at(130, 100), {255, 255, 255})) << ToText(f.at(130, 100));
    EXPECT_TRUE(Near(f.at(190, 100), Bytes(kBg))) << "past the fill " << ToText(f.at(190, 100));

    bar.fillAmount = 1;
    bar.cornerRadius = 80;  // 20 pixels
    f = gl.Draw(world);
    // The corner's arc has its centre at (130, 95). This pixel is 19 away from it in both x and y,
    // about 27 in all and more than the radius of 20. The next two pixels lie on straight
    // stretches of the top and left sides, which rounding must leave alone.
    EXPECT_TRUE(Near(f.at(111, 76), Bytes(kBg))) << "rounded away " << ToText(f.at(111, 76));
    EXPECT_TRUE(Near(f.at(160, 76), {255, 255, 255})) << ToText(f.at(160, 76));
    EXPECT_TRUE(Near(f.at(111, 100), {255, 255, 255})) << ToText(f.at(111, 100));
}

TEST_F(GlRendererTest, WhatMovedInTheLastStepIsDrawnBetweenItsTwoPlaces) {
    // An image slides 200 canvas units (50 pixels) right each step. Drawn half
    // way between two steps, it stands half way between its two places.
    SKIP_WITHOUT_GL(gl);
    struct Slide : Component {
        void Update() override { transform().SetLocalPosition(transform().localPosition() + Vec3{200, 0, 0}); }
    };
    World world;
    AddCamera(world, kBg);
    GameObject& canvas = AddCanvas(world);
    Image& img = AddImage(world, canvas, {0, 0}, {400, 200}, Color::White());
    img.gameObject().AddComponent<Slide>();
    constexpr double h = StepClock::kStep;
    // Starting the clock at 0 makes the number of steps depend on nothing but the times passed to
    // DrawFrame.
    world.clock().Restart(0);
    gl.DrawFrame(world, h);
    // At h one step has run, and the image stands 50 pixels right of the centre. At 2.5 h a second
    // has run and half a step is left over, which is the share used for the blend: 75 pixels.
    Frame f = gl.DrawFrame(world, 2.5 * h);
    // Before the step it spanned x 160..260, after it 210..310; half way, 185..285.
    EXPECT_TRUE(Near(f.at(235, 100), {255, 255, 255})) << ToText(f.at(235, 100));
    // Each of these two pixels is covered at one of the two end places but not half way, so
    // drawing either pose without blending fails one of them.
    EXPECT_TRUE(Near(f.at(178, 100), Bytes(kBg))) << "not where it was " << ToText(f.at(178, 100));
    EXPECT_TRUE(Near(f.at(300, 100), Bytes(kBg))) << "not yet where it is " << ToText(f.at(300, 100));
}

TEST_F(GlRendererTest, ButtonsTintTheirImageWhenTheMouseIsOver) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    GameObject& canvas = AddCanvas(world);
    Image& img = AddImage(world, canvas, {0, 0}, {400, 200}, {1, 1, 1, 1});
    auto& button = img.gameObject().AddComponent<Button>();
    button.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
    Frame idle = gl.Draw(world);
    EXPECT_TRUE(Near(idle.at(160, 100), {255, 255, 255})) << ToText(idle.at(160, 100));
    // The pointer is placed in window pixels, like the samples. The button takes notice during the
    // next Draw, so its state is checked after that.
    world.input().MovePointer({160, 100});
    Frame hover = gl.Draw(world);
    EXPECT_TRUE(button.hovered());
    EXPECT_TRUE(Near(hover.at(160, 100), {128, 128, 128})) << ToText(hover.at(160, 100));
    // The pointer is still over the image, so this also shows that the disabled tint wins over the
    // highlight. 153 is 0.6 of white.
    button.interactable = false;
    Frame off = gl.Draw(world);
    EXPECT_TRUE(Near(off.at(160, 100), {153, 153, 153})) << "disabled buttons grey out " << ToText(off.at(160, 100));
}

TEST_F(GlRendererTest, CanvasesDrawBySortingOrderAndLaterSiblingsOnTop) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    GameObject& high = world.CreateObject("high");
    // The canvas with the higher order is made first, so drawing in creation order would put blue
    // on top at x 135.
    high.AddComponent<Canvas>().sortingOrder = 10;
    AddImage(world, high, {-100, 0}, {200, 200}, Color::Red());
    GameObject& low = world.CreateObject("low");
    low.AddComponent<Canvas>().sortingOrder = 0;
    AddImage(world, low, {-100, 0}, {200, 200}, Color::Blue());
    AddImage(world, low, {200, 0}, {200, 200}, Color::Blue());
    AddImage(world, low, {200, 0}, {200, 200}, Color::Green());  // later sibling
    Frame f = gl.Draw(world);
    EXPECT_TRUE(Near(f.at(135, 100), {255, 0, 0})) << ToText(f.at(135, 100));
    // 200 units right of the centre is x 210. Both images there belong to the same canvas and
    // cover the same area, so sibling order alone decides.
    EXPECT_TRUE(Near(f.at(210, 100), {0, 255, 0})) << ToText(f.at(210, 100));
}

TEST_F(GlRendererTest, InactiveUiIsNotDrawn) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    GameObject& canvas = AddCanvas(world);
    Image& hidden = AddImage(world, canvas, {0, 0}, {400, 400}, Color::Red());
    // Two ways to hide an image: switching off its whole object, and below, disabling just the
    // Image component. Both cover the sampled pixel, so either one being drawn would show.
    hidden.gameObject().SetActive(false);
    Image& off = AddImage(world, canvas, {0, 0}, {400, 400}, Color::Green());
    off.SetEnabled(false);
    Frame f = gl.Draw(world);
    EXPECT_TRUE(Near(f.at(160, 100), Bytes(kBg))) << ToText(f.at(160, 100));
}

TEST_F(GlRendererTest, TextIsAlignedInItsBox) {
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, {0, 0, 0, 1});
    GameObject& canvas = AddCanvas(world);
    GameObject& label = world.CreateObject("label", &canvas);
    label.AddComponent<RectTransform>().sizeDelta = {1200, 200};  // x 10..310 in pixels
    auto& text = label.AddComponent<Text>();
    text.text = "III";
    text.fontSize = 120;
    // First and last column holding a bright pixel. With nothing drawn it returns {kW, -1}, which
    // the ASSERT on l1 catches before the alignment checks can pass or fail for the wrong reason.
    auto columns = [&](const Frame& f) {
        int lo = kW, hi = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (f.at(x, y).r > 128) lo = std::min(lo, x), hi = std::max(hi, x);
        return std::pair{lo, hi};
    };
    text.alignment = TextAnchor::Left;
    auto [l0, l1] = columns(gl.Draw(world));
    text.alignment = TextAnchor::Center;
    auto [c0, c1] = columns(gl.Draw(world));
    text.alignment = TextAnchor::Right;
    auto [r0, r1] = columns(gl.Draw(world));
    ASSERT_GE(l1, 0) << "no text drawn";
    // The box spans 300 pixels and the three letters far fewer, so the alignments end up well
    // apart: near the left edge at 10, centred on 160, and near the right edge at 310.
    EXPECT_LT(l0, 20);
    EXPECT_NEAR((c0 + c1) / 2.0, kW / 2.0, 4);
    EXPECT_GT(r1, kW - 20);
}

TEST_F(GlRendererTest, TextTexturesAreDroppedOnceUnused) {
    SKIP_WITHOUT_GL(gl);
    TextCache& cache = gl.renderer.ui().textCache();
    World world;
    GameObject& canvas = AddCanvas(world);
    GameObject& label = world.CreateObject("label", &canvas);
    label.AddComponent<RectTransform>();
    auto& text = label.AddComponent<Text>();
    // A score that changes every frame.
    for (int i = 0; i < 50; ++i) {
        text.text = std::to_string(i);
        gl.Draw(world);
    }
    std::size_t held = cache.size();
    // Each number is a new string with its own texture, and none may be dropped yet: the 50 frames
    // are fewer than the cache keeps an unused entry.
    EXPECT_GE(held, 50u);
    text.text = "steady";
    // One frame more than the keep time, so even the last number, "49", has gone unused long
    // enough to be dropped.
    for (long long i = 0; i < TextCache::kKeepFrames + 1; ++i) gl.Draw(world);
    EXPECT_EQ(cache.size(), 1u) << "only the label still in use is kept";
}

TEST_F(GlRendererTest, WhatChangesBetweenFramesIsDrawnAsItNowIs) {
    // The renderer keeps what it worked out for objects that stay put; every
    // kind of change must still reach the screen on the next frame.
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    MeshRenderer& r = AddMesh(world, MeshShape::Cube, {0, 0, 0}, Color::Red());
    // Each call draws a whole new frame, so it both reads the pixel and lets the renderer store
    // what it worked out. The order of the steps below matters: each change meets what the
    // previous frame left.
    auto centre = [&] {
        Frame f = gl.Draw(world);
        return f.at(kW / 2, kH / 2);
    };
    ASSERT_TRUE(Near(centre(), {255, 0, 0}));
    // Nothing changed here, so this frame can come from the stored values; later changes must
    // override them.
    ASSERT_TRUE(Near(centre(), {255, 0, 0})) << "a second, unchanged frame";
    r.SetColor(Color::Green());
    EXPECT_TRUE(Near(centre(), {0, 255, 0})) << "colour";
    r.SetEmission(1);
    r.SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "colour and emission";
    r.transform().SetPosition({40, 0, 0});
    EXPECT_TRUE(Near(centre(), Bytes(kBg))) << "moved out of view";
    EXPECT_EQ(gl.renderer.stats().culled, 1);
    r.transform().SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "moved back";
    r.SetEnabled(false);
    EXPECT_TRUE(Near(centre(), Bytes(kBg))) << "renderer disabled";
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    EXPECT_TRUE(Near(centre(), Bytes(kBg))) << "object inactive";
    r.gameObject().SetActive(true);
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "active again";
    r.SetColor({0.5f, 0.5f, 0.5f, 0.5f});
    // Half of 0.5 over half of the background's 0.2 is 0.35, and times 255 that is 89. The object
    // has to move from the solid to the blended drawing and back again below.
    EXPECT_TRUE(Near(centre(), {89, 89, 89})) << "turned see-through " << ToText(centre());
    r.SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "solid again";
    r.transform().SetLocalScale({-1, 1, 1});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "mirrored, still facing out";
    r.SetMesh(MeshShape::Quad);
    r.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "a small quad still covers the centre";
    r.transform().SetLocalScale({1, 1, 1});
    GameObject& holder = world.CreateObject("holder");
    r.transform().SetParent(&holder);
    // Drawn once under the still parent, so that its place is already stored when the parent
    // moves. The object's own local position does not change then, and only the parent's move can
    // tell the renderer.
    centre();
    holder.SetPosition({40, 0, 0});
    EXPECT_TRUE(Near(centre(), Bytes(kBg))) << "carried out of view by its parent";
    holder.SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(centre(), {128, 128, 128})) << "and back";
    // The reference r dangles from here on and must not be used again.
    world.DestroyImmediate(&r.gameObject());
    EXPECT_TRUE(Near(centre(), Bytes(kBg))) << "destroyed";
    // The new cube must show its own colour, not anything kept for the destroyed one.
    AddMesh(world, MeshShape::Cube, {0, 0, 0}, Color::Blue());
    EXPECT_TRUE(Near(centre(), {0, 0, 255})) << "a new object";
}

TEST_F(GlRendererTest, AnObjectThatStopsIsDrawnWhereItStoppedNotHalfWay) {
    // Drawn blended while it moves; once a step leaves it alone it must be
    // drawn at its pose, not at the last blend.
    SKIP_WITHOUT_GL(gl);
    struct SlideOnce : Component {
        bool moved = false;
        void Update() override {
            // One jump from x -1 to 1, so the half-way pose is x 0, right at the sampled centre.
            // The cube is half a unit wide and covers the centre there, but at neither end.
            if (!moved) transform().SetPosition(transform().position() + Vec3{2, 0, 0});
            moved = true;
        }
    };
    World world;
    AddCamera(world, kBg);
    MeshRenderer& r = AddMesh(world, MeshShape::Cube, {-1, 0, 0}, Color::Red(), {0.5f, 0.5f, 0.5f});
    r.gameObject().AddComponent<SlideOnce>();
    constexpr double h = StepClock::kStep;
    world.clock().Restart(0);
    Frame f;
    // Each time falls half way between two steps, so a blend still applied after the stop would
    // show the cube at x 0. The loop goes on past the moving step to frames where the object
    // stands still.
    for (double t : {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}) {
        f = gl.DrawFrame(world, t * h);
        if (world.time().frameCount >= 4) break;
    }
    ASSERT_FLOAT_EQ(r.transform().position().x, 1);
    EXPECT_TRUE(Near(f.at(kW / 2, kH / 2), Bytes(kBg))) << "not half way " << ToText(f.at(kW / 2, kH / 2));
    // Where it stands: right of the centre.
    EXPECT_GT(CountNear(f, {255, 0, 0}, 60), 0);
    int reds = 0;
    // Only the right half of the middle row is counted, so red left over at the starting place
    // would not satisfy the check.
    for (int x = kW / 2; x < kW; ++x)
        if (Near(f.at(x, kH / 2), {255, 0, 0}, 60)) ++reds;
    EXPECT_GT(reds, 0) << "drawn right of the centre";
}

TEST_F(GlRendererTest, ATileCarriedFromFarOutOfViewIntoItIsDrawnWithItsLatestLook) {
    // A long row behind the camera is culled a few nodes at a time; moving
    // one of its tiles in front of the camera must widen every node above
    // it, and a look changed while others only move must still be read.
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    constexpr int kTiles = 3000;
    std::vector<MeshRenderer*> tiles;
    for (int i = 0; i < kTiles; ++i)
        tiles.push_back(&AddMesh(world, MeshShape::Cube, {0, 0, -50.0f - static_cast<float>(i)}, Color::Red()));
    auto centre = [&] { return gl.Draw(world).at(kW / 2, kH / 2); };
    ASSERT_TRUE(Near(centre(), Bytes(kBg)));
    EXPECT_EQ(gl.renderer.stats().meshInstances, 0);
    EXPECT_EQ(gl.renderer.stats().culled, kTiles);

    // From z -1550 to the origin. Were the bounds above it not widened, a whole group would still
    // be rejected as behind the camera, and this tile with it.
    tiles[1500]->transform().SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(centre(), {255, 0, 0})) << "carried into view";
    EXPECT_EQ(gl.renderer.stats().meshInstances, 1);
    EXPECT_EQ(gl.renderer.stats().culled, kTiles - 1);

    // The recoloured tile does not move, and the tile that moves keeps its colour. An update that
    // looks only at moved objects would leave the centre red.
    tiles[1500]->SetColor(Color::Green());
    tiles[2900]->transform().SetPosition({0, 0, 3});  // behind the first, hidden by it
    EXPECT_TRUE(Near(centre(), {0, 255, 0})) << "recoloured while another moved";
    // Hidden by depth is not culled: the tile at z 3 is inside the view and counts as an instance.
    EXPECT_EQ(gl.renderer.stats().meshInstances, 2);

    tiles[1500]->transform().SetPosition({0, 0, -60});
    EXPECT_TRUE(Near(centre(), {255, 0, 0})) << "the first carried away, the second seen";
    EXPECT_EQ(gl.renderer.stats().meshInstances, 1);
    EXPECT_EQ(gl.renderer.stats().culled, kTiles - 1);
}

TEST_F(GlRendererTest, AMoveThatAlsoScalesOrMirrorsIsDrawnAtItsNewSizeAndFacing) {
    // A move that keeps an object's axes reuses what was worked out from them;
    // one that changes them, with no change of look, must not.
    SKIP_WITHOUT_GL(gl);
    World world;
    AddCamera(world, kBg);
    AddMesh(world, MeshShape::Cube, {-1, 0, 0}, Color::White());
    MeshRenderer& r = AddMesh(world, MeshShape::Cube, {40, 0, 0}, Color::White());
    // Returns culled meshes and draw calls. The first cube stays in view throughout, so there is
    // at least one call, and the pair shows what became of the second.
    auto draw = [&] {
        gl.Draw(world);
        return std::pair{gl.renderer.stats().culled, gl.renderer.stats().drawCalls};
    };
    EXPECT_EQ(draw(), std::pair(1, 1)) << "far to the side";
    r.transform().SetPosition({41, 0, 0});
    EXPECT_EQ(draw(), std::pair(1, 1)) << "moved only";
    // Scaled to 60 at x 41 it spans x 11 to 71. Only the scale changed, so a stored radius for the
    // small cube would keep it culled. It shares the first cube's batch.
    r.transform().SetLocalScale({60, 60, 60});
    EXPECT_EQ(draw(), std::pair(0, 1)) << "grown into view";
    r.transform().SetLocalScale({-60, 60, 60});
    EXPECT_EQ(draw(), std::pair(0, 2)) << "mirrored: a batch of its own";
    // A plain move may reuse the stored facing, which must still be the mirrored one.
    r.transform().SetPosition({42, 0, 0});
    EXPECT_EQ(draw(), std::pair(0, 2)) << "moved, still mirrored";
    // Size and facing go back together: the cube is culled again, and its separate batch
    // disappears with it.
    r.transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(draw(), std::pair(1, 1)) << "shrunk out of view";
}
