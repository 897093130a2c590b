// Tweens driven frame by frame with a fixed step: the value through the delay
// and curve, each looping style's turnaround, the finish message by name,
// real time under a paused game, and tweens placed from a scene file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tweens/Tweens.h"

// Scene files name it, so it is registered like a game component.
class TweenListener : public Component, public TweenMessageReceiver {
    HB_COMPONENT(TweenListener)
public:
    // The sender is kept as a plain pointer to compare addresses with. It doesn't keep the tween
    // alive.
    struct Heard {
        std::string name;
        BaseTween* from;
    };
    std::vector<Heard> heard;
    void OnTweenMessage(const std::string& name, BaseTween& from) override { heard.push_back({name, &from}); }
};
HB_REGISTER_COMPONENT(TweenListener, Component)

namespace {

// A quarter is exact in binary, so adding up steps brings no rounding and a tween lands exactly on
// its end.
constexpr float kStep = 0.25f;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void Steps(World& world, int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) world.Step(dt);
}

struct CurveCase {
    EaseType ease;
    float time;  // seconds since the tween's first frame
    float x;
};
// GoogleTest finds this overload by the argument's type and uses it to show the parameter in its
// output.
void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << ReflectEnum(static_cast<EaseType*>(nullptr)).EnumName(static_cast<int>(c.ease)) << " at " << c.time;
}

class ValueThroughDelayAndCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ValueThroughDelayAndCurve, HoldsTheStartThenFollowsTheCurve) {
    World world;
    GameObject& g = world.CreateObject("mover");
    // The object starts away from the tween's range. The cases inside the delay expect 0, 0, 0, so
    // the start value must be written while the delay is still running, not just after it.
    g.SetLocalPosition({100, 5, 5});
    auto& tween = g.AddComponent<TweenPosition>();
    tween.from = {0, 0, 0};
    tween.to = {8, 0, 0};
    tween.duration = 1;
    tween.startDelay = 0.5f;
    tween.easeType = GetParam().ease;
    // The time divides evenly into steps: 0.75 s is 3 frames. Less the 0.5 s delay that leaves a
    // quarter of the duration, so Linear gives 8 * 0.25 = 2 and InQuadratic 8 * 0.0625 = 0.5.
    Steps(world, static_cast<int>(GetParam().time / kStep));
    ExpectNear(g.localPosition(), {GetParam().x, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, ValueThroughDelayAndCurve,
    ::testing::Values(CurveCase{EaseType::Linear, 0.25f, 0}, CurveCase{EaseType::Linear, 0.5f, 0},
                      CurveCase{EaseType::Linear, 0.75f, 2}, CurveCase{EaseType::Linear, 1.0f, 4},
                      CurveCase{EaseType::Linear, 1.25f, 6}, CurveCase{EaseType::Linear, 1.5f, 8},
                      CurveCase{EaseType::Linear, 3.0f, 8}, CurveCase{EaseType::InQuadratic, 0.25f, 0},
                      CurveCase{EaseType::InQuadratic, 0.75f, 0.5f}, CurveCase{EaseType::InQuadratic, 1.0f, 2},
                      CurveCase{EaseType::InQuadratic, 1.25f, 4.5f}, CurveCase{EaseType::InQuadratic, 1.5f, 8}));

// One run of a looping style and the state expected after it. The label also becomes part of the
// test's name, so it must be unique and made of characters GoogleTest allows there.
struct StyleCase {
    const char* label;
    TweenStyle style;
    bool reverse;
    int steps;
    float dt;
    float factor;
    int direction;
    bool stillRunning;
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.label; }

class LoopStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(LoopStyles, TurnAroundAtTheEnds) {
    const StyleCase& c = GetParam();
    World world;
    GameObject& g = world.CreateObject("mover");
    auto& tween = g.AddComponent<TweenPosition>();
    tween.to = {8, 0, 0};
    tween.style = c.style;
    // The direction is turned first, so the reset puts the tween at the beginning for reverse
    // play, which is factor 1. In the other order the reset would still see forward play.
    if (c.reverse) {
        tween.PlayReverse();
        tween.ResetToBeginning();
    }
    // No duration is set, and the cases count on the default of one second: four steps of 0.25 go
    // from one end to the other.
    Steps(world, c.steps, c.dt);
    EXPECT_NEAR(tween.tweenFactor(), c.factor, 1e-5f);
    EXPECT_EQ(tween.direction(), c.direction);
    EXPECT_EQ(tween.enabled(), c.stillRunning);
    ExpectNear(g.localPosition(), {8 * c.factor, 0, 0});
}

// Reaching an end exactly doesn't turn or wrap a looping tween; only time beyond it does. Five
// steps make 1.25, which Loop wraps to 0.25 and PingPong folds back to 0.75 with direction -1. A
// single long frame folds as often as needed: 2.5 turns at 1 and again at 0, and ends at 0.5 going
// forward.
INSTANTIATE_TEST_SUITE_P(
    Tweens, LoopStyles,
    ::testing::Values(StyleCase{"OnceStopsAtTheEnd", TweenStyle::Once, false, 6, kStep, 1, 1, false},
                      StyleCase{"OnceRunsBeforeTheEnd", TweenStyle::Once, false, 3, kStep, 0.75f, 1, true},
                      StyleCase{"OnceReverseStopsAtTheStart", TweenStyle::Once, true, 4, kStep, 0, -1, false},
                      StyleCase{"LoopReachesTheEnd", TweenStyle::Loop, false, 4, kStep, 1, 1, true},
                      StyleCase{"LoopWrapsToTheStart", TweenStyle::Loop, false, 5, kStep, 0.25f, 1, true},
                      StyleCase{"LoopReverseWrapsToTheEnd", TweenStyle::Loop, true, 5, kStep, 0.75f, -1, true},
                      StyleCase{"PingPongReachesTheEnd", TweenStyle::PingPong, false, 4, kStep, 1, 1, true},
                      StyleCase{"PingPongTurnsBack", TweenStyle::PingPong, false, 5, kStep, 0.75f, -1, true},
                      StyleCase{"PingPongTurnsForwardAgain", TweenStyle::PingPong, false, 9, kStep, 0.25f, 1, true},
                      StyleCase{"PingPongLongFrameOneTurn", TweenStyle::PingPong, false, 1, 1.5f, 0.5f, -1, true},
                      StyleCase{"PingPongLongFrameTwoTurns", TweenStyle::PingPong, false, 1, 2.5f, 0.5f, 1, true},
                      StyleCase{"PingPongLongFrameThreeTurns", TweenStyle::PingPong, false, 1, 3.5f, 0.5f, -1, true}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.label); });

struct FinishCase {
    TweenStyle style;
    int messages;
};
void PrintTo(const FinishCase& c, std::ostream* os) {
    *os << ReflectEnum(static_cast<TweenStyle*>(nullptr)).EnumName(static_cast<int>(c.style));
}

class FinishMessage : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishMessage, GoesByNameOnlyWhenAOnceTweenEnds) {
    World world;
    GameObject& receiver = world.CreateObject("receiver");
    // Two listeners sit on the same object because the message has to reach both, not just the
    // first one found.
    auto& first = receiver.AddComponent<TweenListener>();
    auto& second = receiver.AddComponent<TweenListener>();
    GameObject& g = world.CreateObject("mover");
    auto& tween = g.AddComponent<TweenScale>();
    tween.to = {2, 2, 2};
    tween.style = GetParam().style;
    tween.eventReceiver = receiver;
    tween.callWhenFinished = "OnGrown";
    int calls = 0;
    // The callback list is a second way to hear of the end, beside the named message. It must fire
    // as often as the message and pass the same tween.
    tween.onFinished.push_back([&](BaseTween& t) {
        EXPECT_EQ(&t, &tween);
        ++calls;
    });
    // Twenty steps are 5 s, five times the default duration. The looping styles pass their ends
    // repeatedly without a message, and the Once tween must not report again in the frames after
    // it has finished.
    Steps(world, 20);
    EXPECT_EQ(calls, GetParam().messages);
    for (TweenListener* l : {&first, &second}) {
        ASSERT_EQ(l->heard.size(), static_cast<std::size_t>(GetParam().messages));
        for (auto& h : l->heard) {
            EXPECT_EQ(h.name, "OnGrown");
            EXPECT_EQ(h.from, &tween);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tweens, FinishMessage,
                         ::testing::Values(FinishCase{TweenStyle::Once, 1}, FinishCase{TweenStyle::Loop, 0},
                                           FinishCase{TweenStyle::PingPong, 0}));

TEST(Tweens, AReceiverWithoutAListenerIsWarnedAbout) {
    CaptureLog log;
    World world;
    GameObject& receiver = world.CreateObject("deaf");
    GameObject& g = world.CreateObject("mover");
    auto& tween = g.AddComponent<TweenPosition>();
    tween.eventReceiver = receiver;
    tween.callWhenFinished = "OnMoved";
    // The tween ends on the fourth step; the fifth shows that the warning isn't repeated.
    Steps(world, 5);
    // An assertion, because the next line reads the first entry and needs it to exist.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("OnMoved"), std::string::npos) << log.lines[0].text;
}

TEST(Tweens, PlayingAFinishedTweenInReverseRunsItBackAndFinishesAgain) {
    World world;
    GameObject& g = world.CreateObject("mover");
    auto& tween = g.AddComponent<TweenPosition>();
    tween.to = {8, 0, 0};
    int calls = 0;
    tween.onFinished.push_back([&](BaseTween&) { ++calls; });
    // Four steps reach the end and one more passes with the tween already finished.
    Steps(world, 5);
    ASSERT_EQ(calls, 1);
    // There is no reset here, so the tween goes back from where it stopped, at factor 1, and has
    // to start running again by itself. One step brings it to 0.75, which is x = 6.
    tween.PlayReverse();
    Steps(world, 1);
    ExpectNear(g.localPosition(), {6, 0, 0});
    // Three of these steps reach the start, and the other two must not raise the count of finishes
    // beyond 2.
    Steps(world, 5);
    ExpectNear(g.localPosition(), {0, 0, 0});
    EXPECT_EQ(calls, 2);
}

struct ClockCase {
    bool ignoreTimeScale;
    float x;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << (c.ignoreTimeScale ? "real time" : "game time"); }
class PausedGame : public ::testing::TestWithParam<ClockCase> {};

TEST_P(PausedGame, OnlyRealTimeTweensRun) {
    World world;
    Time::SetTimeScale(0);
    GameObject& g = world.CreateObject("mover");
    auto& tween = g.AddComponent<TweenPosition>();
    tween.to = {8, 0, 0};
    tween.startDelay = 0.25f;
    tween.ignoreTimeScale = GetParam().ignoreTimeScale;
    // On real time 0.75 s pass, of which the delay takes 0.25, so the tween is half way at x = 4.
    // The delay therefore has to run on the same clock as the curve. On game time nothing passes
    // and x stays 0.
    Steps(world, 3);
    ExpectNear(g.localPosition(), {GetParam().x, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(Tweens, PausedGame, ::testing::Values(ClockCase{true, 4}, ClockCase{false, 0}));

TEST(Tweens, RotationBlendsEulerDegreesTheShortWay) {
    World world;
    GameObject& g = world.CreateObject("spinner");
    auto& tween = g.AddComponent<TweenRotation>();
    tween.from = {0, 0, 0};
    tween.to = {0, 90, 0};
    // Sampling sets the pose for a factor directly, with no frame stepped.
    tween.Sample(0.5f);
    ExpectNear(g.localEulerAngles(), {0, 45, 0}, 1e-2f);
    // 270 degrees is the same turn as -90, so half of the short way is -45, which reads back as
    // 315. Blending the plain numbers would give 135.
    tween.to = {0, 270, 0};
    tween.Sample(0.5f);
    ExpectNear(g.localEulerAngles(), {0, 315, 0}, 1e-2f);
}

struct ColorTarget {
    const char* label;
    int which;  // 0 Image, 1 Text, 2 MeshRenderer
};
class ColorTargets : public ::testing::TestWithParam<ColorTarget> {};

TEST_P(ColorTargets, ColourTheirComponent) {
    World world;
    GameObject& g = world.CreateObject("shown");
    // Image and Text keep the colour in a field while MeshRenderer returns it from a method, so a
    // function hides the difference. It holds a reference to the component, which must stay in
    // place when the tween is added afterwards.
    std::function<Color()> colour;
    if (GetParam().which == 0) colour = [&c = g.AddComponent<Image>()] { return c.color; };
    if (GetParam().which == 1) colour = [&c = g.AddComponent<Text>()] { return c.color; };
    if (GetParam().which == 2) colour = [&c = g.AddComponent<MeshRenderer>()] { return c.color(); };
    auto& tween = g.AddComponent<TweenColor>();
    tween.from = {0, 0, 0, 0};
    tween.to = {1, 0.5f, 0, 1};
    Steps(world, 2);
    // Exact comparison works because half of each channel, such as 0.25 from 0.5, has an exact
    // binary value.
    EXPECT_EQ(colour(), (Color{0.5f, 0.25f, 0, 0.5f}));
}

INSTANTIATE_TEST_SUITE_P(Tweens, ColorTargets,
                         ::testing::Values(ColorTarget{"Image", 0}, ColorTarget{"Text", 1},
                                           ColorTarget{"MeshRenderer", 2}),
                         [](const ::testing::TestParamInfo<ColorTarget>& info) {
                             return std::string(info.param.label);
                         });

TEST(Tweens, TransformWithoutAStartObjectLeavesFromItsOwnPose) {
    World world;
    GameObject& target = world.CreateObject("target");
    target.SetLocalPosition({4, 0, 0});
    target.SetLocalScale({3, 3, 3});
    GameObject& g = world.CreateObject("mover");
    g.SetLocalPosition({0, 2, 0});
    auto& tween = g.AddComponent<TweenTransform>();
    tween.toObject = target;
    // Half way, x is between 0 and 4, y between 2 and 0, and the scale between the default 1 and
    // 3. The starting pose has to be taken once: read again each frame, the second step would
    // blend from x = 1 and give 2.5 instead of 2.
    Steps(world, 2);
    ExpectNear(g.localPosition(), {2, 1, 0});
    ExpectNear(g.localScale(), {2, 2, 2});
    Steps(world, 2);
    ExpectNear(g.localPosition(), {4, 0, 0});
}

TEST(Tweens, PlacedFromASceneFileTheyRunAndReport) {
    World world;
    const char* file = "tweens.json";
    // A "#" value points to an object by its id, not its name. The start object gives no scale, so
    // the card's blend relies on the default of 1.
    auto doc = SceneFile::Parse(R"({"objects": [
        {"name": "listener", "id": "listener", "components": [{"type": "TweenListener"}]},
        {"name": "start", "id": "start", "position": [0, 0, 0], "rotation": [0, 0, 0]},
        {"name": "end", "id": "end", "position": [0, 0, 8], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        {"name": "panel", "components": [
            {"type": "Image"},
            {"type": "TweenColor", "from": [1, 1, 1, 0], "to": [1, 1, 1, 1], "duration": 2,
             "startDelay": 0.5, "easeType": "Linear", "style": "Once",
             "eventReceiver": "#listener", "callWhenFinished": "OnPanelShown"}]},
        {"name": "card", "components": [
            {"type": "TweenTransform", "fromObject": "#start", "toObject": "#end", "style": "PingPong",
             "ignoreTimeScale": true}]}]})",
                                file);
    SceneFile::BuildScene(world, doc, file, 0);
    GameObject* panel = world.Find("panel");
    GameObject* card = world.Find("card");
    auto* listener = world.FindObjectOfType<TweenListener>();
    // The pointers are used without further checks below, so the test stops here if one of them
    // was not found.
    ASSERT_TRUE(panel && card && listener);
    auto* image = panel->GetComponent<Image>();
    auto* fade = panel->GetComponent<TweenColor>();
    ASSERT_TRUE(image && fade);
    // The file's 2 differs from the default duration of one second, so this shows that the value
    // was really read.
    EXPECT_EQ(fade->duration, 2);
    EXPECT_EQ(fade->callWhenFinished, "OnPanelShown");

    Steps(world, 6);  // 0.5 s delay, then half the fade
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5f);
    // PingPong on real time: 1.5 s is half way back from the end.
    ExpectNear(card->localPosition(), {0, 0, 4});
    ExpectNear(card->localScale(), {1.5f, 1.5f, 1.5f});
    ExpectNear(card->localEulerAngles(), {0, 45, 0}, 1e-2f);
    // The fade is only half done, so nothing may have been reported yet.
    EXPECT_TRUE(listener->heard.empty());

    // Ten steps in all make 2.5 s, exactly the delay of 0.5 and the duration of 2, so the fade
    // ends on the last of them. The card goes on looping and has no receiver, which leaves a
    // single message.
    Steps(world, 4);
    EXPECT_NEAR(image->color.a, 1, 1e-5f);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].name, "OnPanelShown");
    EXPECT_EQ(listener->heard[0].from, fade);
}

}  // namespace
