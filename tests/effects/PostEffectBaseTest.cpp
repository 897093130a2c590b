// Materials from shaders, what an effect does without one, and the effects
// as scene components.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "EffectsTest.h"
#include "effects/DepthOfFiled.h"
#include "effects/GaussianBlur.h"
#include "platform/SceneFile.h"
#include "support/TempFolder.h"

namespace {
// Runs the behaviour shared by the effects once for each kind, through PostEffectBase references,
// and then checks them as registered components set up from scene files. Most tests come down to
// when _Material returns a material: it is made on first need, kept while it is usable, and absent
// when the shader is unnamed, missing or unsupported. Where it is absent, rendering leaves the
// destination unwritten and the transcript empty. The log is watched as well, since a missing
// shader is reported once and an unnamed one not at all.
struct EffectKind {
    const char* name;
    const char* shader;
    std::function<PostEffectBase&(GameObject&)> add;
};

// The return types are spelled out because a lambda would otherwise deduce a plain value and
// return a copy, not a reference to the component in the scene.
const EffectKind kKinds[] = {
    {"GaussianBlur", "Shaders/GaussianBlur",
     [](GameObject& g) -> PostEffectBase& { return g.AddComponent<GaussianBlur>(); }},
    {"DepthOfFiled", "Shaders/DepthOfField",
     [](GameObject& g) -> PostEffectBase& { return g.AddComponent<DepthOfFiled>(); }},
};

void PrintTo(const EffectKind& k, std::ostream* os) { *os << k.name; }

class EachEffect : public EffectsTest, public ::testing::WithParamInterface<EffectKind> {
protected:
    // Each call creates a new camera object, so a test that needs the camera itself adds the
    // effect through GetParam().add instead.
    PostEffectBase& Add() { return GetParam().add(AddCamera().gameObject()); }
    void Render(PostEffectBase& effect) {
        // The images are made on the first call only, so repeated renders add up in the same
        // destination's write count.
        if (!source) MakeImages(1280, 720);
        effect.OnRenderImage(*source, *destination);
    }
};

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string Name(const ::testing::TestParamInfo<EffectKind>& info) { return info.param.name; }
}  // namespace

TEST_P(EachEffect, UsesItsShippedShaderByDefault) {
    PostEffectBase& effect = Add();
    EXPECT_EQ(effect.shader, GetParam().shader);
    Material* m = effect._Material();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader().name(), GetParam().shader);
}

// An empty shader name counts as a choice, not a mistake, so nothing is logged. The name is
// cleared before the first render, while no material has been made yet.
TEST_P(EachEffect, WithoutAShaderDrawsNothingAndSaysNothing) {
    PostEffectBase& effect = Add();
    effect.shader.clear();
    Render(effect);
    EXPECT_EQ(effect._Material(), nullptr);
    EXPECT_EQ(Transcript(), std::vector<std::string>{});
    EXPECT_EQ(destination->writes(), 0);
    EXPECT_TRUE(log.lines.empty());
}

// Three frames ask for the shader and only the first may log; otherwise a missing file would fill
// the log at frame rate.
TEST_P(EachEffect, AMissingShaderFileIsSaidOnceAndNothingIsDrawn) {
    PostEffectBase& effect = Add();
    effect.shader = "Shaders/NoSuchShader";
    for (int frame = 0; frame < 3; ++frame) Render(effect);
    EXPECT_EQ(Transcript(), std::vector<std::string>{});
    // Fatal, because the checks below index the first line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("Shaders/NoSuchShader"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("NoSuchShader.glsl"), std::string::npos) << "names the file";
}

// The failure must not be remembered for good: once the device supports the shader, the next
// render makes the material and draws with no reset call.
TEST_P(EachEffect, AnUnsupportedShaderLeavesTheMaterialAbsentAndIsTriedAgain) {
    PostEffectBase& effect = Add();
    device.SetSupported(GetParam().shader, false);
    Render(effect);
    Render(effect);
    EXPECT_EQ(effect._Material(), nullptr);
    EXPECT_EQ(Transcript(), std::vector<std::string>{});

    device.SetSupported(GetParam().shader, true);
    Render(effect);
    EXPECT_NE(effect._Material(), nullptr);
    EXPECT_FALSE(Transcript().empty());
    // At least one, since the number of writes to the destination is up to the effect.
    EXPECT_GE(destination->writes(), 1);
}

// Comparing addresses shows that rendering does not rebuild the material, so a pointer from
// _Material stays good across frames as long as shader and device stay the same.
TEST_P(EachEffect, TheMaterialIsMadeOnceAndKept) {
    PostEffectBase& effect = Add();
    Material* first = effect._Material();
    Render(effect);
    Render(effect);
    EXPECT_EQ(effect._Material(), first);
}

TEST_P(EachEffect, JoinsItsCameraWhileEnabled) {
    Camera& cam = AddCamera();
    PostEffectBase& effect = GetParam().add(cam.gameObject());
    EXPECT_EQ(cam.imageEffects, std::vector<ImageEffect*>{&effect});
    effect.SetEnabled(false);
    EXPECT_TRUE(cam.imageEffects.empty());
    effect.SetEnabled(true);
    cam.gameObject().SetActive(false);
    EXPECT_TRUE(cam.imageEffects.empty()) << "an inactive object's effect is off";
    // The object is made active again first, so the effect is back on the list and its destruction
    // is what empties it.
    cam.gameObject().SetActive(true);
    world.Destroy(&effect);
    // The list is checked only after a step, which gives the world the chance to carry out the
    // destruction.
    world.Step(1.0 / 60);
    EXPECT_TRUE(cam.imageEffects.empty()) << "a destroyed effect leaves";
}

INSTANTIATE_TEST_SUITE_P(Effects, EachEffect, ::testing::ValuesIn(kKinds), Name);

// Support is asked when the material is made, not when the shader is found: the same shader object
// gives null, then a material once the device supports it.
TEST_F(EffectsTest, GenerateMaterialNeedsAShaderTheDeviceSupports) {
    EXPECT_EQ(PostEffectBase::GenerateMaterial(nullptr), nullptr);
    std::shared_ptr<Shader> shader = Shader::Find("Shaders/GaussianBlur");
    ASSERT_NE(shader, nullptr);
    device.SetSupported("Shaders/GaussianBlur", false);
    EXPECT_EQ(PostEffectBase::GenerateMaterial(shader), nullptr);
    device.SetSupported("Shaders/GaussianBlur", true);
    std::unique_ptr<Material> m = PostEffectBase::GenerateMaterial(shader);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(&m->shader(), shader.get());
}

// The blur outlives the device its first material was made on, so it has to notice the change and
// not hand out the old material.
TEST_F(EffectsTest, AMaterialMadeOnADeviceThatWentAwayIsMadeAgainOnTheNextOne) {
    GaussianBlur& blur = AddCamera().gameObject().AddComponent<GaussianBlur>();
    {
        RecordingGraphicsDevice first;
        GraphicsDevice::SetCurrent(&first);
        ASSERT_NE(blur._Material(), nullptr);
    }
    // The next device must be current before the material is asked for again, because the block
    // above has destroyed the one that was.
    GraphicsDevice::SetCurrent(&device);
    Material* again = blur._Material();
    ASSERT_NE(again, nullptr);
    // A pointer to the old material could by chance equal the new one, so the device behind the
    // shader is compared instead.
    EXPECT_EQ(again->shader().device(), &device);
}

// The order matters as well as the names: depth of field blurs with pass 0 and combines with pass
// 1, and those numbers appear in its transcripts.
TEST_F(EffectsTest, TheShippedShadersHaveTheirNamedPasses) {
    struct {
        const char* path;
        std::vector<std::string> passes;
    } cases[] = {{"Shaders/GaussianBlur", {"Blur"}}, {"Shaders/DepthOfField", {"Blur", "Combine"}}};
    for (const auto& c : cases) {
        std::shared_ptr<Shader> s = Shader::Find(c.path);
        ASSERT_NE(s, nullptr) << c.path;
        std::vector<std::string> names;
        for (int i = 0; i < s->passCount(); ++i) names.push_back(s->passName(i));
        EXPECT_EQ(names, c.passes) << c.path;
        // The last name must map to the last index, 1 for Combine, while an unknown name gives -1.
        EXPECT_EQ(s->FindPass(c.passes.back()), s->passCount() - 1);
        EXPECT_EQ(s->FindPass("Missing"), -1);
    }
    EXPECT_TRUE(log.lines.empty());
}

namespace {
struct DefaultCase {
    const char* type;
    const char* field;
    // Held as JSON so that one table can mix numbers and strings.
    nlohmann::json value;
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.type << "." << c.field; }

class Defaults : public EffectsTest, public ::testing::WithParamInterface<DefaultCase> {};
}  // namespace

// The component is created through the registry alone, with no object or camera, so the values
// read are those its constructor leaves.
TEST_P(Defaults, ARegisteredEffectStartsWithItsDefault) {
    const DefaultCase& c = GetParam();
    const TypeDesc* type = ComponentRegistry::Find(c.type);
    ASSERT_NE(type, nullptr) << c.type << " is registered by name";
    ASSERT_NE(type->create, nullptr);
    std::unique_ptr<Component> component = type->create();
    void* owner = nullptr;
    // FindField also reports the object that holds the field, and the address below must be taken
    // from that owner, not from the component pointer.
    const FieldDesc* field = type->FindField(c.field, type->fromComponent(component.get()), &owner);
    ASSERT_NE(field, nullptr) << c.field;
    // JSON numbers compare by value, so 1.0 and 1 count as equal and this does not check whether a
    // field is an integer or a float.
    EXPECT_EQ(SceneFile::ValueToJson(*field->type, field->address(owner)), c.value) << c.type << "." << c.field;
}

INSTANTIATE_TEST_SUITE_P(Effects, Defaults,
                         ::testing::Values(DefaultCase{"GaussianBlur", "BlurRadius", 1.0},
                                           DefaultCase{"GaussianBlur", "downSample", 2},
                                           DefaultCase{"GaussianBlur", "iteration", 1},
                                           DefaultCase{"GaussianBlur", "shader", "Shaders/GaussianBlur"},
                                           DefaultCase{"DepthOfFiled", "focalDistance", 10.0},
                                           DefaultCase{"DepthOfFiled", "nearBlurScale", 0.0},
                                           DefaultCase{"DepthOfFiled", "farBlurScale", 50.0},
                                           DefaultCase{"DepthOfFiled", "downSample", 1},
                                           DefaultCase{"DepthOfFiled", "samplerScale", 1},
                                           DefaultCase{"DepthOfFiled", "shader", "Shaders/DepthOfField"}));

// The effects join the camera in the order the file lists them. Fields the file names take its
// values, while downSample, which it leaves out, keeps its default of 2.
TEST_F(EffectsTest, ASceneFileSetsUpACamerasEffectsInComponentOrder) {
    auto doc = SceneFile::Parse(R"({"objects": [{"name": "cam", "components": [
        {"type": "Camera", "nearClipPlane": 1, "farClipPlane": 101},
        {"type": "DepthOfFiled", "focalDistance": 4, "samplerScale": 2, "farBlurScale": 8},
        {"type": "GaussianBlur", "iteration": 3, "BlurRadius": 0.5}]}]})",
                                "effects.json");
    SceneFile::BuildScene(world, doc, "effects.json", 0);
    auto* cam = world.FindObjectOfType<Camera>();
    auto* dof = world.FindObjectOfType<DepthOfFiled>();
    auto* blur = world.FindObjectOfType<GaussianBlur>();
    ASSERT_TRUE(cam && dof && blur);
    EXPECT_EQ(cam->imageEffects, (std::vector<ImageEffect*>{dof, blur}));
    // The file never mentions this mode; it comes from the depth-of-field effect being enabled.
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);
    EXPECT_EQ(dof->focalDistance, 4);
    EXPECT_EQ(dof->samplerScale, 2);
    EXPECT_EQ(dof->farBlurScale, 8);
    EXPECT_EQ(blur->iteration, 3);
    EXPECT_EQ(blur->BlurRadius, 0.5f);
    EXPECT_EQ(blur->downSample, 2);
}

TEST_F(EffectsTest, AShaderFileThatIsFixedIsPickedUp) {
    TempFolder folder;
    const std::filesystem::path& root = folder.Path();
    std::filesystem::create_directories(root / "Shaders");
    // Shaders are now looked up in the temporary folder; the fixture's destructor puts the former
    // root back.
    Resources::SetContentRoot(root);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the blur reads it. It has a vertex part but no pass, which is the error expected
    // below.
    std::ofstream(root / "Shaders" / "Mine.glsl") << "#version 330 core\n#vertex\nvoid main() {}\n";
    GaussianBlur& blur = AddCamera().gameObject().AddComponent<GaussianBlur>();
    blur.shader = "Shaders/Mine";
    MakeImages(64, 64);
    for (int i = 0; i < 3; ++i) blur.OnRenderImage(*source, *destination);
    EXPECT_EQ(Transcript(), std::vector<std::string>{});
    ASSERT_EQ(log.lines.size(), 1u) << "said once, not every frame";
    EXPECT_NE(log.lines[0].text.find("Mine.glsl"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("no #pass section"), std::string::npos) << log.lines[0].text;

    // Opening the file for output empties it first, so this replaces the whole shader with one
    // that has a pass.
    std::ofstream(root / "Shaders" / "Mine.glsl") << "#version 330 core\n#vertex\nvoid main() {}\n"
                                                  << "#pass Blur\nvoid main() {}\n";
    // Nothing tells the blur that the file changed; drawing again is enough for it to retry.
    blur.OnRenderImage(*source, *destination);
    EXPECT_NE(blur._Material(), nullptr);
    EXPECT_EQ(destination->writes(), 1);
}
