// Camera image effects on the real GL device: a blurred edge is a ramp, depth
// of field blurs only what lies away from the focal distance, and a shader
// that does not build is reported and leaves the picture as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "OffscreenGl.h"
#include "effects/DepthOfFiled.h"
#include "effects/GaussianBlur.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {
constexpr int kW = 320, kH = 200;

// Columns of row `y` that are neither near black nor near white: how wide
// the step from the white half to the black half is drawn.
int RampWidth(const Frame& f, int y) {
    int n = 0;
    for (int x = 0; x < f.width; ++x) {
        int v = f.at(x, y).r;
        if (v > 25 && v < 230) ++n;
    }
    return n;
}

// White on the left, black on the right, along row `y`, allowing rounding.
bool FallsFromWhiteToBlack(const Frame& f, int y) {
    if (f.at(2, y).r < 240 || f.at(f.width - 3, y).r > 15) return false;
    for (int x = 1; x < f.width; ++x)
        if (f.at(x, y).r > f.at(x - 1, y).r + 2) return false;
    return true;
}

class ImageEffectsGlTest : public ::testing::Test {
protected:
    ImageEffectsGlTest() : gl(kW, kH), m_root(Resources::ContentRoot()) {
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    }
    ~ImageEffectsGlTest() override { Resources::SetContentRoot(m_root); }

    // A camera at the origin looking down +z at a white quad whose right edge
    // runs down the middle of the view, `distance` away, on black.
    Camera& EdgeScene(World& world, float distance = 10) {
        Camera& cam = AddCamera(world, {0, 0, 0, 1});
        cam.transform().SetPosition({0, 0, 0});
        cam.farClipPlane = 100;
        AddMesh(world, MeshShape::Cube, {-distance, 0, distance}, Color::White(), {distance * 2, distance * 2, 0.1f});
        return cam;
    }

    OffscreenGl gl;

private:
    std::filesystem::path m_root;
};
}  // namespace

TEST_F(ImageEffectsGlTest, ABlurredSharpEdgeBecomesARamp) {
    SKIP_WITHOUT_GL(gl);
    World world;
    Camera& cam = EdgeScene(world);
    Frame sharp = gl.Draw(world);
    ASSERT_TRUE(FallsFromWhiteToBlack(sharp, kH / 2));
    EXPECT_LE(RampWidth(sharp, kH / 2), 2) << "without the effect the edge is sharp";

    cam.gameObject().AddComponent<GaussianBlur>();
    Frame blurred = gl.Draw(world);
    EXPECT_TRUE(FallsFromWhiteToBlack(blurred, kH / 2)) << "a smooth fall, no ringing";
    EXPECT_GE(RampWidth(blurred, kH / 2), 8);
    EXPECT_NEAR(blurred.at(kW / 2, kH / 2).r, 128, 40) << "the middle of the ramp is grey";
}

TEST_F(ImageEffectsGlTest, DepthOfFieldBlursWhatLiesBehindTheFocalDistanceOnly) {
    SKIP_WITHOUT_GL(gl);
    World world;
    Camera& cam = AddCamera(world, {0, 0, 0, 1});
    cam.transform().SetPosition({0, 0, 0});
    cam.farClipPlane = 100;
    // Top half: white and black side by side 10 away; bottom half: the same
    // 60 away. Each edge has its own depth on both sides.
    for (float side : {-1.0f, 1.0f}) {
        Color c = side < 0 ? Color::White() : Color{0, 0, 0, 1};
        AddMesh(world, MeshShape::Cube, {side * 5, 3, 10}, c, {10, 6, 0.1f});
        AddMesh(world, MeshShape::Cube, {side * 30, -18, 60}, c, {60, 36, 0.1f});
    }
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    dof.focalDistance = 10;
    Frame f = gl.Draw(world);
    int nearRow = kH / 4, farRow = kH * 3 / 4;
    EXPECT_TRUE(FallsFromWhiteToBlack(f, nearRow));
    EXPECT_TRUE(FallsFromWhiteToBlack(f, farRow));
    EXPECT_LE(RampWidth(f, nearRow), 2) << "in focus";
    EXPECT_GE(RampWidth(f, farRow), 6) << "out of focus";
}

TEST_F(ImageEffectsGlTest, AShaderThatDoesNotBuildIsReportedAndThePictureStays) {
    SKIP_WITHOUT_GL(gl);
    auto root = std::filesystem::temp_directory_path() / ("hb_gl_effects_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Shaders");
    std::ofstream(root / "Shaders" / "Broken.glsl") << "#version 330 core\n#vertex\n"
                                                       "layout(location = 0) in vec2 aPos;\n"
                                                       "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n"
                                                       "#pass Blur\nout vec4 o;\nvoid main() { o = missing; }\n";
    Resources::SetContentRoot(root);
    CaptureLog log;
    World world;
    Camera& cam = EdgeScene(world);
    cam.gameObject().AddComponent<GaussianBlur>().shader = "Shaders/Broken";
    Frame first = gl.Draw(world);
    gl.Draw(world);
    std::filesystem::remove_all(root);

    EXPECT_TRUE(FallsFromWhiteToBlack(first, kH / 2));
    EXPECT_LE(RampWidth(first, kH / 2), 2) << "the camera's picture reaches the screen unblurred";
    ASSERT_EQ(log.lines.size(), 1u) << "said once";
    const std::string& text = log.lines[0].text;
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(text.find("Broken.glsl"), std::string::npos) << text;
    EXPECT_NE(text.find("pass \"Blur\""), std::string::npos) << text;
    EXPECT_NE(text.find("missing"), std::string::npos) << "the compiler's message: " << text;
    EXPECT_NE(text.find(":7"), std::string::npos) << "at the file's line: " << text;
}
