// The motion triggers' settings records: defaults, constructor records, the
// member names they are stored under, the read/write contract, and placing
// the triggers from a scene file by name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/SceneFile.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"
#include "play/triggers/TriggerBoxPaw.h"
#include "play/triggers/TriggerBoxPlayAnimation.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {

// The order of t.fields is kept, so a comparison against this list catches members that were
// reordered as well as renamed.
std::vector<std::string> FieldNames(const TypeDesc& t) {
    std::vector<std::string> names;
    for (const FieldDesc& f : t.fields) names.push_back(f.name);
    return names;
}

// Compares member by member against a fresh default record. A member added to the easing data must
// be added here and in IsBlankEasing too, or a wrong value in it goes unnoticed.
bool IsDefaultEasing(const EasingVector3ByDistanceData& d) {
    const auto e = EasingVector3ByDistanceData::DefaultValue();
    return d.m_from == e.m_from && d.m_to == e.m_to && d.m_startDistance == e.m_startDistance &&
           d.m_endDistance == e.m_endDistance && d.m_easeType == e.m_easeType && d.m_easeProcess == e.m_easeProcess &&
           d.m_pingPongCount == e.m_pingPongCount;
}

// The state a plain constructor leaves: zero vectors and distances, Linear, Once and no
// ping-pongs. Records built by DefaultValue() are checked with IsDefaultEasing instead.
bool IsBlankEasing(const EasingVector3ByDistanceData& d) {
    return d.m_from == Vec3{} && d.m_to == Vec3{} && d.m_startDistance == 0 && d.m_endDistance == 0 &&
           d.m_easeType == EaseType::Linear && d.m_easeProcess == EaseProcess::Once && d.m_pingPongCount == 0;
}

}  // namespace

// These strings are the keys a scene file uses, such as "m_data" and "moveName" in the level scene
// test below. Renaming a member changes the key, so scenes already saved with the old one would no
// longer match it.
TEST(MotionTriggerRecords, StoredMemberNamesInDeclaredOrder) {
    struct Case {
        // A reference is enough because Reflect() hands out one lasting descriptor per type.
        // CheckReadWrite relies on the same thing when it compares descriptor addresses.
        const TypeDesc& type;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {TriggerBoxMove::Data::Reflect(), {"moveName", "moveData"}},
        {TriggerBoxRotation::Data::Reflect(), {"rotateName", "rotate"}},
        {TriggerBoxPathToMoveByRole::Data::Reflect(), {"pathToMove"}},
        {TriggerBoxPaw::Data::Reflect(), {"startPos", "endPos", "pathToMove"}},
        {TriggerBoxPlayAnimation::Data::Reflect(),
         {"animObjNames", "effectObjNames", "distanceDatas", "initData", "triggerData"}},
        {TriggerBoxPlayAnimation::PlayData::Reflect(), {"animObjIndex", "animName", "effectObjIndex"}},
        {TriggerBoxPlayAnimation::DistanceData::Reflect(), {"distance", "playData"}},
        {TriggerBoxMove::Reflect(), {"m_moveObj", "m_data", "m_currentDistance"}},
        {TriggerBoxRotation::Reflect(), {"m_rotateTarget", "m_data", "m_currentDistance"}},
        {TriggerBoxPaw::Reflect(), {"m_data", "m_paw", "m_animator", "m_pawY", "m_collider", "m_move"}},
        {TriggerBoxPlayAnimation::Reflect(), {"m_animations", "m_effects", "m_data", "m_currentDistance"}},
    };
    // The type's name goes into the message because two differing lists of names would not say
    // which record they belong to.
    for (const Case& c : cases) EXPECT_EQ(FieldNames(c.type), c.fields) << c.type.name;
}

// A record can start in two ways. DefaultValue() fills in usable settings, while the plain
// constructor leaves the optional name without a value, which is not the same as an empty name.
TEST(MotionTriggerRecords, MoveAndRotationDefaultsAndConstructorRecords) {
    const auto move = TriggerBoxMove::Data::DefaultValue();
    // Comparing an optional with a string also fails when the optional holds nothing, so no
    // separate has_value() check is needed.
    EXPECT_EQ(move.moveName, "model");
    EXPECT_TRUE(IsDefaultEasing(move.moveData));
    const TriggerBoxMove::Data blankMove;
    EXPECT_FALSE(blankMove.moveName.has_value());
    EXPECT_TRUE(IsBlankEasing(blankMove.moveData));

    const auto rot = TriggerBoxRotation::Data::DefaultValue();
    EXPECT_EQ(rot.rotateName, "model");
    EXPECT_TRUE(IsDefaultEasing(rot.rotate));
    const TriggerBoxRotation::Data blankRot;
    EXPECT_FALSE(blankRot.rotateName.has_value());
    EXPECT_TRUE(IsBlankEasing(blankRot.rotate));

    // Each call gives a fresh record; a new trigger starts with its own.
    auto a = TriggerBoxMove::Data::DefaultValue();
    a.moveName = "changed";
    EXPECT_EQ(TriggerBoxMove::Data::DefaultValue().moveName, "model");
    // A trigger constructed directly, with no world or scene file, already carries the default
    // record rather than the blank one.
    EXPECT_EQ(TriggerBoxMove().m_data.moveName, "model");
    EXPECT_EQ(TriggerBoxRotation().m_data.rotateName, "model");
}

TEST(MotionTriggerRecords, PathDefaults) {
    const auto path = TriggerBoxPathToMoveByRole::Data::DefaultValue();
    // Stops the test here if the path is absent, since the lines below dereference it.
    ASSERT_TRUE(path.pathToMove.has_value());
    EXPECT_EQ(path.pathToMove->positions, PathToMoveData::DefaultValue().positions);
    // The list has to be present and empty. An absent list is a different state and fails this
    // check.
    EXPECT_TRUE(path.pathToMove->bezierPositions.has_value() && path.pathToMove->bezierPositions->empty());
    EXPECT_EQ(path.pathToMove->smooth, 20);
    EXPECT_FALSE(TriggerBoxPathToMoveByRole::Data{}.pathToMove.has_value());

    const auto paw = TriggerBoxPaw::Data::DefaultValue();
    EXPECT_EQ(paw.startPos, (Vec3{0, 0, -3}));
    EXPECT_EQ(paw.endPos, (Vec3{0, 0, 3}));
    ASSERT_TRUE(paw.pathToMove && paw.pathToMove->positions);
    // The path runs level at y = -2 from z = -4 to z = 3.5, then drops ever lower to y = -5.3 at z
    // = 6.1. The order of the points matters, as the vectors are compared element by element.
    const std::vector<Vec3> expected{{0, -2, -4},       {0, -2, -2},       {0, -2, 0},      {0, -2, 3.5f},
                                     {0, -2.25f, 4.9f}, {0, -3.67f, 5.6f}, {0, -5.3f, 6.1f}};
    EXPECT_EQ(*paw.pathToMove->positions, expected);
    EXPECT_TRUE(paw.pathToMove->bezierPositions && paw.pathToMove->bezierPositions->empty());
    EXPECT_EQ(paw.pathToMove->smooth, 20);
    EXPECT_FALSE(paw.pathToMove->isLookAt);
    const TriggerBoxPaw::Data blankPaw;
    EXPECT_EQ(blankPaw.startPos, Vec3{});
    EXPECT_EQ(blankPaw.endPos, Vec3{});
    EXPECT_FALSE(blankPaw.pathToMove.has_value());
}

// PlayData is used in three places: inside each distance entry, as initData and as triggerData. It
// is therefore checked alone first, then inside DistanceData, then in the whole record.
TEST(MotionTriggerRecords, PlayAnimationDefaults) {
    using T = TriggerBoxPlayAnimation;
    const T::PlayData play = T::PlayData::DefaultValue();
    EXPECT_EQ(play.animObjIndex, 0);
    EXPECT_EQ(play.animName, "anim01");
    EXPECT_EQ(play.effectObjIndex, 0);
    const T::PlayData blankPlay;
    EXPECT_EQ(blankPlay.animObjIndex, 0);
    EXPECT_FALSE(blankPlay.animName.has_value());
    EXPECT_EQ(blankPlay.effectObjIndex, 0);

    const T::DistanceData entry = T::DistanceData::DefaultValue();
    EXPECT_EQ(entry.distance, -10);
    EXPECT_EQ(entry.playData.animName, "anim01");

    const T::Data d = T::Data::DefaultValue();
    EXPECT_EQ(d.animObjNames, (std::vector<std::string>{"model"}));
    EXPECT_EQ(d.effectObjNames, (std::vector<std::string>{"effect"}));
    // Both halves are needed before indexing: the list must exist, and it must hold exactly one
    // entry for [0] to be valid and complete.
    ASSERT_TRUE(d.distanceDatas && d.distanceDatas->size() == 1);
    EXPECT_EQ((*d.distanceDatas)[0].distance, -10);
    EXPECT_EQ((*d.distanceDatas)[0].playData.animName, "anim01");
    EXPECT_EQ((*d.distanceDatas)[0].playData.effectObjIndex, 0);
    // Within the default record, initData is the odd one out: it has no animation name, whereas
    // triggerData and the distance entry both name "anim01".
    EXPECT_FALSE(d.initData.animName.has_value());
    EXPECT_EQ(d.initData.effectObjIndex, 0);
    EXPECT_EQ(d.triggerData.animName, "anim01");

    const T::Data blank;
    // Each optional converts to whether it holds a value, so this passes only if all three lists
    // are absent.
    EXPECT_FALSE(blank.animObjNames || blank.effectObjNames || blank.distanceDatas);
    EXPECT_FALSE(blank.triggerData.animName.has_value());
}

namespace {
// The read/write contract of one trigger kind: Write hands out its own record,
// Read copies a record of its type and ignores anything else.
template <class T, class Mutate>
void CheckReadWrite(Mutate mutate, const char* name) {
    World world;
    T& t = world.CreateObject(name).AddComponent<T>();
    // Types are identified by the address of their descriptor, not by name, so Reflect() has to
    // return the same object on each call.
    EXPECT_EQ(t.GetReadType(), &T::Data::Reflect()) << name;
    ReadOrWrite::Record out = t.Write();
    EXPECT_EQ(out.type, &T::Data::Reflect()) << name;
    // Write gives out the address of the live settings, not of a copy. Whoever holds it sees later
    // changes to the trigger and must not use it after the trigger is gone.
    EXPECT_EQ(out.record, &t.m_data) << name;

    // Starts from the default record, not a blank one, because the path case writes through
    // pathToMove, which holds no value in a blank record.
    typename T::Data changed = T::Data::DefaultValue();
    mutate(changed);
    t.Read({&T::Data::Reflect(), &changed});
    EXPECT_EQ(t.m_data.Reflect().name, changed.Reflect().name);
    // Going through JSON lets one template compare whichever Data type T has, using only its
    // descriptor. The result is kept and reused after the two ignored reads, to show that the
    // settings from the first read survived them.
    const nlohmann::json expected = SceneFile::ValueToJson(T::Data::Reflect(), &changed);
    EXPECT_EQ(SceneFile::ValueToJson(T::Data::Reflect(), &t.m_data), expected) << name;

    // A record of another type, or none, leaves the settings as they are.
    EasingVector3ByDistanceData foreign;
    // This record is real and its address is valid, so only the check on its type can turn it
    // away. The empty record on the next line covers the other case.
    t.Read({&EasingVector3ByDistanceData::Reflect(), &foreign});
    t.Read({});
    EXPECT_EQ(SceneFile::ValueToJson(T::Data::Reflect(), &t.m_data), expected) << name;
}
}  // namespace

// Each lambda moves a setting away from its default, for example smooth from 20 to 7 or the paw's
// endPos from z = 3 to z = 12. With an unchanged record, a Read that did nothing would pass as
// well.
TEST(MotionTriggerRecords, ReadWriteContract) {
    CheckReadWrite<TriggerBoxMove>([](TriggerBoxMove::Data& d) { d.moveName = "platform"; }, "move");
    CheckReadWrite<TriggerBoxRotation>([](TriggerBoxRotation::Data& d) { d.rotate.m_to = {0, 90, 0}; }, "rotation");
    CheckReadWrite<TriggerBoxPathToMoveByRole>([](TriggerBoxPathToMoveByRole::Data& d) { d.pathToMove->smooth = 7; },
                                               "path");
    CheckReadWrite<TriggerBoxPaw>([](TriggerBoxPaw::Data& d) { d.endPos = {0, 0, 12}; }, "paw");
    CheckReadWrite<TriggerBoxPlayAnimation>([](TriggerBoxPlayAnimation::Data& d) { d.triggerData.effectObjIndex = -1; },
                                            "play");
}

TEST(MotionTriggerRecords, TriggersAreTriggerElements) {
    World world;
    GameObject& g = world.CreateObject("t");
    // The list compiles only while all five classes convert to BaseTriggerBox*. It also shows that
    // the five can sit together on one object.
    std::vector<BaseTriggerBox*> all = {&g.AddComponent<TriggerBoxMove>(), &g.AddComponent<TriggerBoxRotation>(),
                                        &g.AddComponent<TriggerBoxPathToMoveByRole>(), &g.AddComponent<TriggerBoxPaw>(),
                                        &g.AddComponent<TriggerBoxPlayAnimation>()};
    for (BaseTriggerBox* t : all) EXPECT_EQ(t->GetTileObjectType(), TileObjectType::Trigger) << t->Type()->name;
}

TEST(MotionTriggerRecords, LevelScenesPlaceTheTriggersByNameWithTheirSettings) {
    // The scene leaves settings out in three different ways. A missing key, such as startPos or
    // animObjNames, keeps the default; null, as for triggerData's animName, clears the value; and
    // an empty string, as for rotateName, is a value that is present but names nothing.
    const nlohmann::json doc = nlohmann::json::parse(R"({
      "objects": [
        {"name": "Move", "position": [0, 0, 20],
         "components": [{"type": "TriggerBoxMove",
                         "m_data": {"moveName": "slab",
                                    "moveData": {"m_from": [0, 1, 0], "m_to": [0, 3, 0], "m_startDistance": -4,
                                                 "m_endDistance": 4, "m_easeProcess": "PingPong",
                                                 "m_pingPongCount": 2}}}],
         "children": [{"name": "slab"}]},
        {"name": "Gate", "components": [{"type": "TriggerBoxRotation", "m_rotateTarget": "#door",
                                          "m_data": {"rotateName": ""}}]},
        {"name": "Door", "id": "door"},
        {"name": "Hump", "components": [{"type": "TriggerBoxPathToMoveByRole",
                                          "m_data": {"pathToMove": {"positions": [[0,0,0],[0,2,1],[0,2,2],[0,0,3]],
                                                                    "smooth": 5, "isLookAt": true}}}]},
        {"name": "Paw", "components": [{"type": "TriggerBoxPaw", "m_data": {"endPos": [0, 0, 8]}}],
         "children": [{"name": "model", "components": [{"type": "Animator"}]}]},
        {"name": "Show", "components": [{"type": "TriggerBoxPlayAnimation",
                                          "m_data": {"distanceDatas": [{"distance": -2,
                                                     "playData": {"animObjIndex": 0, "animName": "wave",
                                                                  "effectObjIndex": -1}}],
                                                     "triggerData": {"animName": null}}}]}
      ]
    })");
    World world;
    std::vector<GameObject*> roots = SceneFile::BuildScene(world, doc, "motiontriggers.json", 0);
    // Only top-level entries are returned, in file order: Move, Gate, Door, Hump, Paw, Show. The
    // children "slab" and "model" are not counted. The indices below depend on this order, so a
    // new object belongs at the end of the list.
    ASSERT_EQ(roots.size(), 6u);

    auto* move = roots[0]->GetComponent<TriggerBoxMove>();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_data.moveName, "slab");
    // The file stores the enum by its name, "PingPong", not by a number.
    EXPECT_EQ(move->m_data.moveData.m_easeProcess, EaseProcess::PingPong);
    EXPECT_EQ(move->m_data.moveData.m_pingPongCount, 2);
    // OnInit turns moveName into an object: it finds the child "slab" and stores it in m_moveObj.
    // The file gives slab no position, so the y = 1 checked below comes from m_from. It is a local
    // position, hence z = 0 although Move stands at z = 20.
    move->OnInit();
    EXPECT_EQ(move->m_moveObj.Get(), roots[0]->Find("slab"));
    EXPECT_EQ(roots[0]->Find("slab")->localPosition(), (Vec3{0, 1, 0}));

    auto* gate = roots[1]->GetComponent<TriggerBoxRotation>();
    ASSERT_NE(gate, nullptr);
    gate->OnInit();
    // "#door" refers to the id of an object listed after Gate, so the reference has to resolve
    // even though its target comes later in the file.
    EXPECT_EQ(gate->m_rotateTarget.Get(), roots[2]) << "an empty name keeps the scene's target";

    auto* hump = roots[3]->GetComponent<TriggerBoxPathToMoveByRole>();
    ASSERT_NE(hump, nullptr);
    // Four positions with smooth 5 give 6 curve points, one more than smooth. The test has not
    // called OnInit on this trigger, so the curve must be available from the loaded settings
    // alone.
    EXPECT_EQ(hump->MathBezierPositions().size(), 6u);
    EXPECT_TRUE(hump->m_data.pathToMove->isLookAt);

    auto* paw = roots[4]->GetComponent<TriggerBoxPaw>();
    ASSERT_NE(paw, nullptr);
    EXPECT_EQ(paw->m_data.endPos, (Vec3{0, 0, 8}));
    EXPECT_EQ(paw->m_data.startPos, (Vec3{0, 0, -3})) << "fields not in the file keep the default record's";
    // The file sets no m_animator, so OnInit has to find the Animator on the child "model" itself.
    paw->OnInit();
    EXPECT_EQ(paw->m_animator.Get(), roots[4]->Find("model")->GetComponent<Animator>());

    auto* show = roots[5]->GetComponent<TriggerBoxPlayAnimation>();
    ASSERT_NE(show, nullptr);
    // A list in the file replaces the default list instead of adding to it. The default already
    // has one entry, at distance -10, so appending would give two.
    ASSERT_EQ(show->m_data.distanceDatas->size(), 1u);
    EXPECT_EQ((*show->m_data.distanceDatas)[0].playData.animName, "wave");
    EXPECT_FALSE(show->m_data.triggerData.animName.has_value());
    EXPECT_EQ(show->m_data.animObjNames, (std::vector<std::string>{"model"}));
}

// A scene file names its components by these same strings in "type", so a trigger missing from the
// registry could not be placed by name.
TEST(MotionTriggerRecords, RegisteredByName) {
    for (const char* name : {"TriggerBoxMove", "TriggerBoxRotation", "TriggerBoxPathToMoveByRole", "TriggerBoxPaw",
                             "TriggerBoxPlayAnimation"}) {
        const TypeDesc* d = ComponentRegistry::Find(name);
        // These two are assertions because the next lines dereference d. The first name that fails
        // ends the test, leaving the names after it unchecked.
        ASSERT_NE(d, nullptr) << name;
        ASSERT_NE(d->create, nullptr) << name;
        EXPECT_TRUE(d->IsA(BaseTriggerBox::Reflect())) << name;
    }
}
