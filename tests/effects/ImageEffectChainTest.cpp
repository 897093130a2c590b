// A camera's effects: their order, and running them from the camera's image
// to the screen.
#include <gtest/gtest.h>

#include "EffectsTest.h"
#include "effects/GaussianBlur.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/ImageEffectChain.h"

namespace {
// Copies its source through, or leaves the destination unwritten.
class Probe : public Component, public ImageEffect {
public:
    // With writes set to false the probe still counts its run but leaves the destination alone,
    // which lets a test see how the chain fills the gap.
    explicit Probe(bool writes = true) : m_writes(writes) {}
    void OnRenderImage(RenderImage& source, RenderImage& destination) override {
        ++runs;
        if (m_writes) Graphics::Blit(source, destination);
    }
    int runs = 0;

private:
    bool m_writes;
};

// An effect that is no component.
class Loose : public ImageEffect {
public:
    // The body is empty because this effect is only listed, never run.
    void OnRenderImage(RenderImage&, RenderImage&) override {}
};
}  // namespace

// The camera's image has to reach the screen even with nothing to run, so the chain makes the copy
// itself.
TEST_F(EffectsTest, ACameraWithoutEffectsCopiesItsImage) {
    Camera& cam = AddCamera();
    MakeImages(1280, 720);
    ImageEffectChain::Run(cam, *source, *destination, device);
    EXPECT_EQ(Transcript(), std::vector<std::string>{"Blit src -> dst"});
}

// The first two effects write T1 and T2 and the last writes straight to dst, so three effects need
// two images. T1 goes back as soon as the second effect has read it, which keeps no more than two
// taken at a time.
TEST_F(EffectsTest, EffectsRunInOrderThroughImagesBetweenThem) {
    Camera& cam = AddCamera();
    auto& first = cam.gameObject().AddComponent<Probe>();
    auto& second = cam.gameObject().AddComponent<Probe>();
    auto& third = cam.gameObject().AddComponent<Probe>();
    for (Probe* p : {&first, &second, &third}) ImageEffectChain::Add(cam, *p);
    MakeImages(1280, 720, RenderImageFormat::RGBAHalf);
    ImageEffectChain::Run(cam, *source, *destination, device);
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"GetTemporary 1280x720 RGBAHalf -> T1", "Blit src -> T1",
                                                      "GetTemporary 1280x720 RGBAHalf -> T2", "Blit T1 -> T2",
                                                      "ReleaseTemporary T1", "Blit T2 -> dst", "ReleaseTemporary T2"}));
    EXPECT_EQ(device.pool().inUse(), 0);
}

// Neither probe draws, so both blits come from the chain: src is copied to T1 for the first and T1
// to dst for the second. Without those copies the next step would read an image nobody wrote.
TEST_F(EffectsTest, AnEffectThatWritesNothingPassesItsSourceOn) {
    Camera& cam = AddCamera();
    auto& silent = cam.gameObject().AddComponent<Probe>(false);
    auto& last = cam.gameObject().AddComponent<Probe>(false);
    ImageEffectChain::Add(cam, silent);
    ImageEffectChain::Add(cam, last);
    MakeImages(640, 360);
    ImageEffectChain::Run(cam, *source, *destination, device);
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"GetTemporary 640x360 RGBA8 -> T1", "Blit src -> T1",
                                                      "Blit T1 -> dst", "ReleaseTemporary T1"}));
    EXPECT_EQ(silent.runs, 1);
    EXPECT_EQ(last.runs, 1);
}

// The blur joins the camera by being added, with no call to Add. It is the only effect, so no
// image in between is taken and the chain's copy goes directly to dst.
TEST_F(EffectsTest, ABlurWhoseShaderCannotRunLeavesTheImageUnblurred) {
    Camera& cam = AddCamera();
    cam.gameObject().AddComponent<GaussianBlur>();
    device.SetSupported("Shaders/GaussianBlur", false);
    MakeImages(640, 360);
    ImageEffectChain::Run(cam, *source, *destination, device);
    EXPECT_EQ(Transcript(), std::vector<std::string>{"Blit src -> dst"});
}

// Position follows the order of the components on the object, not of the Add calls: loose, c, a, a
// gives a, c, loose. The second Add of a changes nothing, and an effect that is no component sorts
// after those that are.
TEST_F(EffectsTest, EffectsKeepTheOrderOfTheirComponentsHoweverTheyJoin) {
    Camera& cam = AddCamera();
    auto& a = cam.gameObject().AddComponent<Probe>();
    auto& b = cam.gameObject().AddComponent<Probe>();
    auto& c = cam.gameObject().AddComponent<Probe>();
    Loose loose;
    using List = std::vector<ImageEffect*>;
    ImageEffectChain::Add(cam, loose);
    ImageEffectChain::Add(cam, c);
    ImageEffectChain::Add(cam, a);
    ImageEffectChain::Add(cam, a);
    EXPECT_EQ(cam.imageEffects, (List{&a, &c, &loose}));
    ImageEffectChain::Add(cam, b);
    EXPECT_EQ(cam.imageEffects, (List{&a, &b, &c, &loose}));
    // Leaving and joining again must put a back at the front, not at the end.
    ImageEffectChain::Remove(cam, a);
    ImageEffectChain::Add(cam, a);
    EXPECT_EQ(cam.imageEffects, (List{&a, &b, &c, &loose}));
}

// Disabling takes the first blur off the list and enabling inserts it again, so appending it would
// have swapped the two.
TEST_F(EffectsTest, ReenabledBlursKeepTheirPlace) {
    Camera& cam = AddCamera();
    auto& first = cam.gameObject().AddComponent<GaussianBlur>();
    auto& second = cam.gameObject().AddComponent<GaussianBlur>();
    first.SetEnabled(false);
    first.SetEnabled(true);
    EXPECT_EQ(cam.imageEffects, (std::vector<ImageEffect*>{&first, &second}));
}

// The effect looks for a camera on its own object only; the one on the parent does not count.
TEST_F(EffectsTest, AnEffectOnAnObjectWithoutACameraJoinsNone) {
    Camera& cam = AddCamera();
    GameObject& child = world.CreateObject("child", &cam.gameObject());
    child.AddComponent<GaussianBlur>();
    EXPECT_TRUE(cam.imageEffects.empty());
}
