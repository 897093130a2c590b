// The device's rules for blits, temporary images and texture parameters.
#include <gtest/gtest.h>

#include "EffectsTest.h"
#include "platform/render/Graphics.h"

namespace {
// Pins down what the device does in the cases effects rely on: which passes a blit draws, what
// happens without a usable device, and how long temporary images live. Draws are counted through
// the destination's write count, and image lifetimes by stepping frames with EndFrame and reading
// the pool's counts. The static calls on RenderImage, Shader and Graphics go through the current
// device, whereas calls on the fixture's device reach it directly.
struct PassCase {
    int pass;
    int draws;  // of the two-pass depth-of-field shader
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << "pass " << c.pass; }

class BlitPasses : public EffectsTest, public ::testing::WithParamInterface<PassCase> {};
}  // namespace

TEST_P(BlitPasses, DrawTheAskedPassOrAllOfThem) {
    auto shader = Shader::Find("Shaders/DepthOfField");
    ASSERT_NE(shader, nullptr);
    Material m(shader);
    MakeImages(32, 32);
    device.Blit(*source, *destination, &m, GetParam().pass);
    EXPECT_EQ(destination->writes(), GetParam().draws);
}

// -1 means all passes, so both are drawn. The shader has only passes 0 and 1, so 2 draws nothing,
// and -2 is not taken as another way to say all.
INSTANTIATE_TEST_SUITE_P(Passes, BlitPasses,
                         ::testing::Values(PassCase{-1, 2}, PassCase{0, 1}, PassCase{1, 1}, PassCase{2, 0},
                                           PassCase{-2, 0}));

TEST_F(EffectsTest, AMaterialOfAnotherDeviceDrawsNothingHere) {
    RecordingGraphicsDevice other;
    // The shader is asked of the other device directly, because Shader::Find would use the current
    // one.
    Material m(other.FindShader("Shaders/GaussianBlur"));
    MakeImages(32, 32);
    device.Blit(*source, *destination, &m);
    EXPECT_EQ(destination->writes(), 0);
    device.Blit(*source, *destination);
    EXPECT_EQ(destination->writes(), 1) << "a plain copy needs no material";
}

TEST_F(EffectsTest, WithoutACurrentDeviceNothingIsTakenOrDrawn) {
    GraphicsDevice::SetCurrent(nullptr);
    EXPECT_EQ(RenderImage::GetTemporary(64, 64), nullptr);
    EXPECT_EQ(Shader::Find("Shaders/GaussianBlur"), nullptr);
    // MakeImages asks the fixture's device itself, so it still works with no current device; only
    // the static Blit below has nothing to draw with.
    MakeImages(8, 8);
    Graphics::Blit(*source, *destination);
    EXPECT_EQ(destination->writes(), 0);
}

// At the end the pool holds a, b and deep. Only b is never given back, so it is the one image that
// outlasts the idle frames.
TEST_F(EffectsTest, TemporaryImagesAreReusedOnlyOnceGivenBackAndFreedWhenIdle) {
    RenderImage* a = RenderImage::GetTemporary(64, 32);
    RenderImage* b = RenderImage::GetTemporary(64, 32);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "an image in use is not handed out twice";
    RenderImage::ReleaseTemporary(a);
    EXPECT_EQ(RenderImage::GetTemporary(64, 32), a) << "a given-back image of that kind is reused";
    // The size is the same but depth is asked for, which makes a third image.
    RenderImage* deep = RenderImage::GetTemporary(64, 32, true);
    EXPECT_NE(deep, a);
    EXPECT_NE(deep, b);
    EXPECT_TRUE(deep->hasDepth());
    RenderImage::ReleaseTemporary(a);
    RenderImage::ReleaseTemporary(deep);
    // An image stays for kKeepFrames frames after its release and goes at the end of the one
    // after, hence the separate EndFrame below.
    for (int i = 0; i < RenderImagePool::kKeepFrames; ++i) device.EndFrame();
    EXPECT_EQ(device.pool().count(), 3) << "kept for a few frames";
    device.EndFrame();
    EXPECT_EQ(device.pool().count(), 1) << "only the image still in use is left";
    EXPECT_EQ(device.pool().inUse(), 1);
}

TEST_F(EffectsTest, GivingBackTwiceOrAStrangerDoesNoHarm) {
    RenderImage* a = RenderImage::GetTemporary(16, 16);
    RenderImage::ReleaseTemporary(a);
    RenderImage::ReleaseTemporary(a);
    RenderImage::ReleaseTemporary(nullptr);
    MakeImages(16, 16);
    // This image was made by CreateRenderImage and does not belong to the pool, so the release
    // must be ignored.
    RenderImage::ReleaseTemporary(source.get());
    EXPECT_EQ(device.pool().inUse(), 0);
    EXPECT_EQ(RenderImage::GetTemporary(16, 16), a);
    // If the second release had listed the image twice, this call would return a again while it is
    // in use.
    EXPECT_NE(RenderImage::GetTemporary(16, 16), a) << "released twice, still handed out once";
}

TEST_F(EffectsTest, ATextureParameterGoesEmptyOnceItsImageIsFreed) {
    Material m(Shader::Find("Shaders/DepthOfField"));
    RenderImage* a = RenderImage::GetTemporary(16, 16);
    m.SetTexture("_BlurTex", a);
    // The material holds only a weak reference, so setting a texture does not keep its image
    // alive.
    EXPECT_EQ(m.Find("_BlurTex")->texture.lock().get(), a);
    RenderImage::ReleaseTemporary(a);
    // The <= runs one frame more than kKeepFrames, just enough for the pool to free the image.
    for (int i = 0; i <= RenderImagePool::kKeepFrames; ++i) device.EndFrame();
    EXPECT_EQ(m.Find("_BlurTex")->texture.lock(), nullptr);
    // A parameter that was never set is not found at all, unlike _BlurTex, whose entry remains
    // with an empty texture.
    EXPECT_EQ(m.Find("_focalDistance"), nullptr);
}
