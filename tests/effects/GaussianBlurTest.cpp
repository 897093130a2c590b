// The blur's working images, "_offsets" values and draws, in order.
#include <gtest/gtest.h>

#include "EffectsTest.h"
#include "effects/GaussianBlur.h"

namespace {
// Runs the blur on the recording device and compares its calls with a transcript assembled from a
// few inputs. Pass builds the expected lines for one frame and takes the two draws of each blur
// round from Round, so a case states only the working size, format, round count and radius. A last
// test draws several frames to show that the working images and the shader are reused.
struct BlurCase {
    const char* what;
    int width, height;
    RenderImageFormat format;
    int downSample, iteration;
    float radius;
    std::vector<std::string> expected;
};

const char* kPass = " Shaders/GaussianBlur pass all";

// One round blurs vertically from T1 to T2 and then horizontally back, so its result is always in
// T1 and rounds can follow one another.
std::vector<std::string> Round(const std::string& radius) {
    return {"SetVector _offsets (0, " + radius + ", 0, 0)", std::string("Blit T1 -> T2") + kPass,
            "SetVector _offsets (" + radius + ", 0, 0, 0)", std::string("Blit T2 -> T1") + kPass};
}

// The radius must be written as the device prints it, such as "2.5" or "1". Since a round ends in
// T1, the final copy reads T1 for zero rounds as well as for three.
std::vector<std::string> Pass(const std::string& size, const std::string& format, int rounds,
                              const std::string& radius) {
    std::vector<std::string> out = {"GetTemporary " + size + " " + format + " -> T1",
                                    "GetTemporary " + size + " " + format + " -> T2", "Blit src -> T1"};
    for (int i = 0; i < rounds; ++i)
        for (const std::string& line : Round(radius)) out.push_back(line);
    out.insert(out.end(), {"Blit T1 -> dst", "ReleaseTemporary T1", "ReleaseTemporary T2"});
    return out;
}

// Sizes are halved downSample times, rounding down: 1279x719 at 2 gives 319x179. 3x3 at 4 would
// reach 0 and is held at 1x1, while a reduction of -1 acts like 0.
const BlurCase kCases[] = {
    {"defaults on 1280x720 work at 320x180", 1280, 720, RenderImageFormat::RGBA8, 2, 1, 1.0f,
     Pass("320x180", "RGBA8", 1, "1")},
    {"three rounds at half size keep the source format", 1920, 1080, RenderImageFormat::RGBAHalf, 1, 3, 2.5f,
     Pass("960x540", "RGBAHalf", 3, "2.5")},
    {"no rounds only scales down and back up", 1280, 720, RenderImageFormat::RGBA8, 2, 0, 1.0f,
     Pass("320x180", "RGBA8", 0, "1")},
    {"negative rounds are none", 800, 600, RenderImageFormat::RGBA8, 0, -2, 1.0f, Pass("800x600", "RGBA8", 0, "1")},
    {"odd sizes round down", 1279, 719, RenderImageFormat::RGBA8, 2, 1, 1.0f, Pass("319x179", "RGBA8", 1, "1")},
    {"a reduction below one pixel keeps one", 3, 3, RenderImageFormat::RGBA8, 4, 1, 1.0f, Pass("1x1", "RGBA8", 1, "1")},
    {"a negative reduction keeps the source size", 640, 360, RenderImageFormat::RGBA8, -1, 1, 0.5f,
     Pass("640x360", "RGBA8", 1, "0.5")},
};

void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.what; }

class GaussianBlurCases : public EffectsTest, public ::testing::WithParamInterface<BlurCase> {};
}  // namespace

TEST_P(GaussianBlurCases, TakesBlursAndGivesBackInOrder) {
    const BlurCase& c = GetParam();
    Camera& cam = AddCamera();
    auto& blur = cam.gameObject().AddComponent<GaussianBlur>();
    blur.downSample = c.downSample;
    blur.iteration = c.iteration;
    blur.BlurRadius = c.radius;
    MakeImages(c.width, c.height, c.format);
    blur.OnRenderImage(*source, *destination);
    EXPECT_EQ(Transcript(), c.expected) << c.what;
    EXPECT_EQ(device.pool().inUse(), 0) << "every working image went back";
    // The blur rounds stay in the working images; only the closing copy writes the destination.
    EXPECT_EQ(destination->writes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Blur, GaussianBlurCases, ::testing::ValuesIn(kCases));

TEST_F(EffectsTest, BlurReusesItsWorkingImagesFromFrameToFrame) {
    Camera& cam = AddCamera();
    auto& blur = cam.gameObject().AddComponent<GaussianBlur>();
    MakeImages(1280, 720);
    for (int frame = 0; frame < 5; ++frame) {
        blur.OnRenderImage(*source, *destination);
        // Ending the frame ages the idle images in the pool, yet the next frame takes them again
        // before they are dropped.
        device.EndFrame();
    }
    EXPECT_EQ(device.pool().count(), 2) << "two images serve every frame";
    EXPECT_EQ(device.built().size(), 1u) << "the shader is built once";
}
