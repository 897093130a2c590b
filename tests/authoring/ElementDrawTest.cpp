// What the trigger boxes and tiles draw of themselves: each active box
// collider's twelve edges in green with a half-green line from its centre to
// the element, then a sphere at the element (red on a trigger, green on a
// tile); a tile with a "model" child draws nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "authoring/AuthoringLines.h"
#include "motiontriggers/TriggerLevel.h"
#include "play/TileDefault.h"
#include "play/TriggerBoxDefault.h"
#include "play/TriggerBoxFail.h"
#include "play/TriggerBoxJump.h"
#include "play/TriggerBoxWin.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"
#include "play/triggers/TriggerBoxPaw.h"
#include "play/triggers/TriggerBoxPlayAnimation.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {

class ElementDrawTest : public TriggerLevel {
protected:
    // A collider on `g`: centre and size in g's local space.
    static BoxCollider& Box(GameObject& g, Vec3 center, Vec3 size) {
        BoxCollider& c = g.AddComponent<BoxCollider>();
        c.center = center;
        c.size = size;
        return c;
    }
    // An element at (5, 0, 10) with a 2-unit box raised by 1, a unit box on a
    // child one to the right, and two colliders that do not count: one
    // switched off, one on an inactive child.
    template <class T>
    T& Element() {
        GameObject& g = Object("Element", nullptr, {5, 0, 10});
        Box(g, {0, 1, 0}, {2, 2, 2});
        Box(Object("side", &g, {1, 0, 0}), {}, {1, 1, 1});
        Box(Object("off", &g), {}, {4, 4, 4}).SetEnabled(false);
        GameObject& hidden = Object("hidden", &g);
        Box(hidden, {}, {4, 4, 4});
        hidden.SetActive(false);
        return g.AddComponent<T>();
    }

    DebugDrawOn debug;
};

const Vec3 kAt{5, 0, 10};

// Twelve lines from `first` with both ends at a corner of the cube of half
// size `half` around `center`.
void ExpectBoxEdges(const std::vector<DebugLine>& lines, std::size_t first, Vec3 center, float half) {
    for (std::size_t i = first; i < first + 12; ++i)
        for (Vec3 end : {lines[i].from, lines[i].to}) {
            const Vec3 d = end - center;
            EXPECT_NEAR(std::abs(d.x), half, 1e-5f) << "line " << i;
            EXPECT_NEAR(std::abs(d.y), half, 1e-5f) << "line " << i;
            EXPECT_NEAR(std::abs(d.z), half, 1e-5f) << "line " << i;
        }
}

// The two counted colliders' edges and their centre lines.
void ExpectCollidersDrawn() {
    const std::vector<DebugLine> edges = LinesIn(Color::Green());
    ASSERT_GE(edges.size(), 24u);
    // The first box's edges run between its corners, 1 from its centre on
    // every axis; the child's, 0.5 from its own.
    ExpectBoxEdges(edges, 0, {5, 1, 10}, 1);
    ExpectBoxEdges(edges, 12, {6, 0, 10}, 0.5f);
    const std::vector<DebugLine> toCentre = LinesIn(kHalfGreen);
    ASSERT_EQ(toCentre.size(), 2u);
    EXPECT_TRUE(NearVec(toCentre[0].from, {5, 1, 10}));
    EXPECT_TRUE(NearVec(toCentre[1].from, {6, 0, 10}));
    for (const DebugLine& l : toCentre) EXPECT_TRUE(NearVec(l.to, kAt));
}

}  // namespace

TEST_F(ElementDrawTest, TriggerDrawsItsActiveCollidersAndARedSphere) {
    Element<TriggerBoxDefault>().OnDraw();
    ExpectCollidersDrawn();
    EXPECT_EQ(LinesIn(Color::Green()).size(), 24u);
    const std::vector<DebugLine> red = LinesIn(Color::Red());
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(SphereLines(red, kAt, 0.5f).size(), red.size());
}

TEST_F(ElementDrawTest, TurnedColliderEdgesTurnWithIt) {
    GameObject& g = Object("Turned", nullptr, {0, 0, 0});
    g.SetEulerAngles({0, 90, 0});
    Box(g, {0, 0, 0}, {4, 2, 2});  // long along local x, so along world z once turned
    g.AddComponent<TriggerBoxDefault>().OnDraw();
    const std::vector<DebugLine> edges = LinesIn(Color::Green());
    ASSERT_EQ(edges.size(), 12u);
    for (const DebugLine& l : edges) {
        EXPECT_NEAR(std::abs(l.from.z), 2, 1e-5f);
        EXPECT_NEAR(std::abs(l.from.x), 1, 1e-5f);
    }
}

class TriggerKindCases;

struct KindCase {
    const char* name;
    BaseTriggerBox& (*make)(TriggerKindCases&);
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class TriggerKindCases : public ElementDrawTest, public ::testing::WithParamInterface<KindCase> {
public:
    template <class T>
    static BaseTriggerBox& Make(TriggerKindCases& t) {
        return t.Element<T>();
    }
};

const KindCase kKinds[] = {
    {"Default", TriggerKindCases::Make<TriggerBoxDefault>},
    {"Fail", TriggerKindCases::Make<TriggerBoxFail>},
    {"Win", TriggerKindCases::Make<TriggerBoxWin>},
    {"Jump", TriggerKindCases::Make<TriggerBoxJump>},
    {"Move", TriggerKindCases::Make<TriggerBoxMove>},
    {"Rotation", TriggerKindCases::Make<TriggerBoxRotation>},
    {"PlayAnimation", TriggerKindCases::Make<TriggerBoxPlayAnimation>},
    {"PathToMove", TriggerKindCases::Make<TriggerBoxPathToMoveByRole>},
    {"Paw", TriggerKindCases::Make<TriggerBoxPaw>},
};

TEST_P(TriggerKindCases, EveryKindStartsWithTheBaseDrawing) {
    GetParam().make(*this).OnDraw();
    ExpectCollidersDrawn();
    EXPECT_FALSE(SphereLines(LinesIn(Color::Red()), kAt, 0.5f).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggerKindCases, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST_F(ElementDrawTest, PathTriggerDrawsItsCurveFromWhereItStands) {
    TriggerBoxPathToMoveByRole& t = Element<TriggerBoxPathToMoveByRole>();
    t.OnDraw();
    const std::vector<DebugLine> curve = LinesIn(Color::Yellow());
    ASSERT_EQ(curve.size(), 20u);
    EXPECT_TRUE(NearVec(curve.front().from, kAt));
    EXPECT_TRUE(NearVec(curve[9].to, kAt + Vec3{0, 0.75f, 0.5f}));  // the hump's top, halfway
    EXPECT_TRUE(NearVec(curve.back().to, kAt + Vec3{0, 0, 1}));
    for (std::size_t i = 1; i < curve.size(); ++i) {
        EXPECT_EQ(curve[i].from, curve[i - 1].to);
    }
}

TEST_F(ElementDrawTest, TileWithoutAModelDrawsItsCollidersAndAGreenSphere) {
    Element<TileDefault>().OnDraw();
    ExpectCollidersDrawn();
    EXPECT_TRUE(LinesIn(Color::Red()).empty());
    // The green lines beyond the 24 box edges are the sphere.
    const std::vector<DebugLine> green = LinesIn(Color::Green());
    const std::vector<DebugLine> sphere(green.begin() + 24, green.end());
    ASSERT_FALSE(sphere.empty());
    EXPECT_EQ(SphereLines(sphere, kAt, 0.5f).size(), sphere.size());
}

TEST_F(ElementDrawTest, TileWithAModelDrawsNothing) {
    TileDefault& tile = Element<TileDefault>();
    Object("model", &tile.gameObject());
    tile.OnDraw();
    EXPECT_TRUE(DebugDraw::lines().empty());
}

TEST_F(ElementDrawTest, NothingIsRecordedWhileDebugDrawingIsOff) {
    std::vector<BaseElement*> all = {&Element<TriggerBoxDefault>(), &Element<TriggerBoxJump>(),
                                     &Element<TriggerBoxPathToMoveByRole>(), &Element<TriggerBoxPaw>(),
                                     &Element<TileDefault>()};
    DebugDraw::SetEnabled(false);
    for (BaseElement* e : all) e->OnDraw();
    EXPECT_TRUE(DebugDraw::lines().empty());
    DebugDraw::SetEnabled(true);
    for (BaseElement* e : all) e->OnDraw();
    EXPECT_FALSE(DebugDraw::lines().empty());
}
