// Depth of field: its parameters and passes, the focal depth it sends, and
// the camera's depth-texture modes.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectsTest.h"
#include "effects/DepthOfFiled.h"

namespace {
// Checks the depth-of-field effect by drawing one image on the recording device and comparing the
// transcript of its calls, line by line and in order. The drawing tests share one order: add the
// effect, set its fields, make the images, then call OnRenderImage, which needs both images to
// exist. Other tests look only at the focal distance, either as sent to the shader or as
// FocalDistance01 returns it, and at the depth mode bits the effect adds to its camera. The
// constant is the middle of an expected blit line, so its outer spaces matter: the destination
// name comes before it and the pass number after.
const char* kShader = " Shaders/DepthOfField pass ";

// The focal distance is not a column because the test fixes it; expected is the whole transcript,
// so an extra or reordered call fails the case.
struct DofCase {
    const char* what;
    int downSample, samplerScale;
    float nearBlur, farBlur;
    std::vector<std::string> expected;
};

// Each step of downSample halves both sides: 1280x720 becomes 640x360 at 1 and 320x180 at 2.
// samplerScale is the one non-zero part of _offsets, vertical first and then horizontal, and the
// second blur ends in T1, which is why T1 becomes _BlurTex. The std::string wrappers are needed
// because two character pointers cannot be added.
const DofCase kCases[] = {
    {"defaults",
     1,
     1,
     0,
     50,
     {"GetTemporary 640x360 RGBA8 -> T1", "GetTemporary 640x360 RGBA8 -> T2", "Blit src -> T1",
      "SetVector _offsets (0, 1, 0, 0)", std::string("Blit T1 -> T2") + kShader + "0",
      "SetVector _offsets (1, 0, 0, 0)", std::string("Blit T2 -> T1") + kShader + "0", "SetTexture _BlurTex T1",
      "SetFloat _focalDistance 0.25", "SetFloat _nearBlurScale 0", "SetFloat _farBlurScale 50",
      std::string("Blit src -> dst") + kShader + "1", "ReleaseTemporary T1", "ReleaseTemporary T2"}},
    {"quarter size, wider taps, both sides blurred",
     2,
     3,
     4,
     20,
     {"GetTemporary 320x180 RGBA8 -> T1", "GetTemporary 320x180 RGBA8 -> T2", "Blit src -> T1",
      "SetVector _offsets (0, 3, 0, 0)", std::string("Blit T1 -> T2") + kShader + "0",
      "SetVector _offsets (3, 0, 0, 0)", std::string("Blit T2 -> T1") + kShader + "0", "SetTexture _BlurTex T1",
      "SetFloat _focalDistance 0.25", "SetFloat _nearBlurScale 4", "SetFloat _farBlurScale 20",
      std::string("Blit src -> dst") + kShader + "1", "ReleaseTemporary T1", "ReleaseTemporary T2"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DofCase; without it a failing case would print as raw bytes.
void PrintTo(const DofCase& c, std::ostream* os) { *os << c.what; }

class DepthOfFiledCases : public EffectsTest, public ::testing::WithParamInterface<DofCase> {};

// Returns the first value sent under that name, so the device should have drawn only once before
// this is asked.
float SentFocalDistance(const RecordingGraphicsDevice& device) {
    for (const RecordedCall& c : device.calls())
        if (c.kind == RecordedCall::Kind::SetFloat && c.name == "_focalDistance") return c.value;
    // ADD_FAILURE is used because the fatal assertions return without a value and cannot stand in
    // a function that returns float.
    ADD_FAILURE() << "no _focalDistance was set";
    // NAN compares unequal to everything, so the caller's EXPECT_NEAR fails as well instead of
    // passing by chance.
    return NAN;
}
}  // namespace

TEST_P(DepthOfFiledCases, BlursOnceThenMixesTheSourceByDepth) {
    const DofCase& c = GetParam();
    // Focal distance 26 on a 1..101 camera lies a quarter of the way in.
    Camera& cam = AddCamera(1, 101);
    // The effect goes on the camera's own object; on an object without a camera it would draw
    // nothing.
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    dof.focalDistance = 26;
    dof.downSample = c.downSample;
    dof.samplerScale = c.samplerScale;
    dof.nearBlurScale = c.nearBlur;
    dof.farBlurScale = c.farBlur;
    MakeImages(1280, 720);
    dof.OnRenderImage(*source, *destination);
    EXPECT_EQ(Transcript(), c.expected) << c.what;
    // Both working images must be back in the pool once the effect returns.
    EXPECT_EQ(device.pool().inUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dof, DepthOfFiledCases, ::testing::ValuesIn(kCases));

namespace {
struct FocalCase {
    float focalDistance;
    float expected;  // of a 0.3..400 camera
};
void PrintTo(const FocalCase& c, std::ostream* os) { *os << "focal distance " << c.focalDistance; }

class FocalClampCases : public EffectsTest, public ::testing::WithParamInterface<FocalCase> {};
}  // namespace

// The camera is moved and turned to show that its placement has no part in the result. The clamp
// applies only to the value sent: with a field of -5 the shader gets 0 and the field still reads
// -5.
TEST_P(FocalClampCases, FocalDistanceIsClampedToTheClipPlanesAndTheFieldKept) {
    const FocalCase& c = GetParam();
    Camera& cam = AddCamera(0.3f, 400);
    cam.transform().SetPosition({4, 7, -20});
    cam.transform().SetEulerAngles({15, -30, 0});
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    dof.focalDistance = c.focalDistance;
    MakeImages(1280, 720);
    dof.OnRenderImage(*source, *destination);
    EXPECT_NEAR(SentFocalDistance(device), c.expected, 1e-5f);
    // Exact equality is right here, since the field must come through untouched rather than
    // recomputed.
    EXPECT_EQ(dof.focalDistance, c.focalDistance);
}

// For 10 the value is 9.7 / 399.7, about 0.0243. 0.1 and -5 are raised to the near plane and give
// 0; 1000 is lowered to the far plane and gives 1.
INSTANTIATE_TEST_SUITE_P(Focal, FocalClampCases,
                         ::testing::Values(FocalCase{10, (10 - 0.3f) / 399.7f}, FocalCase{0.3f, 0}, FocalCase{0.1f, 0},
                                           FocalCase{-5, 0}, FocalCase{400, 1}, FocalCase{1000, 1}));

namespace {
struct DistanceCase {
    Vec3 position, euler;
    float nearClip, farClip, distance;
};
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << "distance " << c.distance << " on a " << c.nearClip << ".." << c.farClip << " camera";
}

class FocalDistance01Cases : public EffectsTest, public ::testing::WithParamInterface<DistanceCase> {};
}  // namespace

// FocalDistance01 itself does not clamp, unlike the value OnRenderImage sends.
TEST_P(FocalDistance01Cases, IsTheDistancePastTheNearPlaneOverTheClipRange) {
    const DistanceCase& c = GetParam();
    Camera& cam = AddCamera(c.nearClip, c.farClip);
    cam.transform().SetPosition(c.position);
    cam.transform().SetEulerAngles(c.euler);
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    float expected = (c.distance - c.nearClip) / (c.farClip - c.nearClip);
    EXPECT_NEAR(dof.FocalDistance01(c.distance), expected, 1e-5f);
}

// Distances on the near and far planes give 0 and 1. 30 on a 2..50 camera gives 28 / 48, about
// 0.583, and 40 on a 0.5..20 camera gives 39.5 / 19.5, about 2.03, which lies past 1 on purpose.
INSTANTIATE_TEST_SUITE_P(Distance, FocalDistance01Cases,
                         ::testing::Values(DistanceCase{{0, 0, 0}, {0, 0, 0}, 0.3f, 1000, 10},
                                           DistanceCase{{0, 0, 0}, {0, 0, 0}, 0.3f, 1000, 0.3f},
                                           DistanceCase{{0, 0, 0}, {0, 0, 0}, 0.3f, 1000, 1000},
                                           DistanceCase{{6, 3.5f, -5}, {19.9f, -42.7f, 0}, 0.3f, 400, 12},
                                           DistanceCase{{-3, 10, 50}, {80, 170, 10}, 2, 50, 30},
                                           DistanceCase{{1, 2, 3}, {0, 90, 0}, 0.5f, 20, 40}));

namespace {
// The camera's modes before the effect is added, while it is enabled, and after it is disabled.
struct ModeCase {
    DepthTextureMode before, enabled, disabled;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "modes " << static_cast<int>(c.before) << " -> " << static_cast<int>(c.enabled) << " -> "
        << static_cast<int>(c.disabled);
}

class DepthModeCases : public EffectsTest, public ::testing::WithParamInterface<ModeCase> {};
// The modes combine as bits, so they are joined as integers and cast back.
DepthTextureMode Both() {
    return static_cast<DepthTextureMode>(static_cast<int>(DepthTextureMode::Depth) |
                                         static_cast<int>(DepthTextureMode::DepthNormals));
}
}  // namespace

TEST_P(DepthModeCases, EnablingAddsTheDepthModeAndDisablingTakesOnlyItAway) {
    const ModeCase& c = GetParam();
    Camera& cam = AddCamera();
    cam.depthTextureMode = c.before;
    // Adding the component already enables it, so the mode changes here without a SetEnabled call.
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    EXPECT_EQ(cam.depthTextureMode, c.enabled);
    dof.SetEnabled(false);
    EXPECT_EQ(cam.depthTextureMode, c.disabled);
    dof.SetEnabled(true);
    EXPECT_EQ(cam.depthTextureMode, c.enabled);
}

// The last two rows start with Depth already set, and disabling still removes it: the effect does
// not remember who set the bit. DepthNormals survives in both rows that have it.
INSTANTIATE_TEST_SUITE_P(
    Modes, DepthModeCases,
    ::testing::Values(ModeCase{DepthTextureMode::None, DepthTextureMode::Depth, DepthTextureMode::None},
                      ModeCase{DepthTextureMode::DepthNormals, Both(), DepthTextureMode::DepthNormals},
                      ModeCase{DepthTextureMode::Depth, DepthTextureMode::Depth, DepthTextureMode::None},
                      ModeCase{Both(), Both(), DepthTextureMode::DepthNormals}));

TEST_F(EffectsTest, DepthOfFieldLeavesTheDepthModesAloneWhileItDraws) {
    Camera& cam = AddCamera();
    auto& dof = cam.gameObject().AddComponent<DepthOfFiled>();
    // Set after the effect was added, this wipes out the Depth bit it had put there; drawing must
    // not bring it back.
    cam.depthTextureMode = DepthTextureMode::DepthNormals;
    MakeImages(640, 360);
    dof.OnRenderImage(*source, *destination);
    EXPECT_EQ(cam.depthTextureMode, DepthTextureMode::DepthNormals);
}

// The empty transcript means that not even a working image is taken, and FocalDistance01 falls
// back to 0 because there are no clip planes to measure against.
TEST_F(EffectsTest, DepthOfFieldWithoutACameraDrawsNothing) {
    GameObject& g = world.CreateObject("no camera");
    auto& dof = g.AddComponent<DepthOfFiled>();
    MakeImages(640, 360);
    dof.OnRenderImage(*source, *destination);
    EXPECT_EQ(Transcript(), std::vector<std::string>{});
    EXPECT_EQ(dof.FocalDistance01(10), 0);
}
