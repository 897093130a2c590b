// Play-animation trigger: what plays at initialisation, at each listed run
// distance (once per attempt) and on contact, and the index rules of a play
// record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motiontriggers/TriggerLevel.h"
#include "platform/anim/Animation.h"
#include "platform/fx/ParticleSystem.h"
#include "play/triggers/TriggerBoxPlayAnimation.h"

namespace {

using PlayData = TriggerBoxPlayAnimation::PlayData;
using DistanceData = TriggerBoxPlayAnimation::DistanceData;

// Kept away from zero so that a distance to the trigger cannot be mistaken for a world position:
// distance -10 is world z = 40.
constexpr float kTriggerZ = 50;

// A clip whose first frame poses its object, so a play shows in the pose even
// after a later play has taken over the clip player.
AnimationClip MarkingClip(const char* name, AnimProperty property, Vec3 pose) {
    AnimationClip c;
    c.name = name;
    // Both keys hold the same pose, so it shows at whatever time within the clip the object is
    // sampled.
    c.curves.push_back({"", property, {{0, pose}, {1, pose}}});
    return c;
}

// Builds a play record with all three fields set, so no default slips into a test. An index of -1
// stands for no object, and a missing name for no clip.
PlayData Play(std::int32_t anim, std::optional<std::string> name, std::int32_t effect) {
    PlayData p;
    p.animObjIndex = anim;
    p.animName = std::move(name);
    p.effectObjIndex = effect;
    return p;
}

// The pointers stay null until PlaceDefault runs. Quiet allows for that, but ClipPlaying uses the
// clip player directly and needs PlaceDefault first.
class PlayAnimationTriggerTest : public TriggerLevel {
protected:
    // Children "model" (a clip player with "anim01") and "effect" (an effect).
    TriggerBoxPlayAnimation& PlaceDefault() {
        TriggerBoxPlayAnimation& t = Trigger<TriggerBoxPlayAnimation>("PlayAnim", {0, 0, kTriggerZ});
        model = &Object("model", &t.gameObject());
        anim = &model->AddComponent<Animation>();
        // The two clips mark different properties, position and scale, so the traces of both can
        // be read from the model after they have played in the same frame.
        anim->clips = {MarkingClip("anim01", AnimProperty::LocalPosition, {1, 0, 0}),
                       MarkingClip("anim02", AnimProperty::LocalScale, {2, 2, 2})};
        effect = &Object("effect", &t.gameObject()).AddComponent<ParticleSystem>();
        effect->burstCount = 5;
        return t;
    }
    // Forget what has played so far, so the next check sees only new plays.
    void Quiet() {
        if (anim) anim->Stop();
        if (model) {
            // The pose serves as the record of which clip has played, so it is put back by hand;
            // otherwise an old mark would pass for a new play.
            model->SetLocalPosition({});
            model->SetLocalScale(Vec3::One());
        }
        if (effect) effect->Stop(true, true);
    }
    bool ClipPlaying(const char* clip) const { return anim->IsPlaying(clip); }

    GameObject* model = nullptr;
    Animation* anim = nullptr;
    ParticleSystem* effect = nullptr;
};

}  // namespace

TEST_F(PlayAnimationTriggerTest, DefaultRecordPlaysEffectAtInitThenBothAtMinusTenAndOnContact) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    InitLevel();
    EXPECT_TRUE(effect->isPlaying()) << "initData names effect 0";
    EXPECT_FALSE(anim->isPlaying()) << "initData names no clip";
    Quiet();

    RunTo(kTriggerZ - 12);
    RunTo(kTriggerZ - 10.5f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(effect->isPlaying());

    // Exactly -10 counts as reached, while -10.5 just before did not.
    RunTo(kTriggerZ - 10);
    EXPECT_TRUE(ClipPlaying("anim01"));
    EXPECT_TRUE(effect->isPlaying());
    Quiet();

    for (float d : {-9.0f, 0.0f, 30.0f}) {
        RunTo(kTriggerZ + d);
        EXPECT_FALSE(anim->isPlaying()) << "each distance entry plays once, distance " << d;
        EXPECT_FALSE(effect->isPlaying()) << d;
    }

    // The contact has its own play record, so it plays although the distance entry has been used
    // up for this attempt.
    Touch(t);
    EXPECT_TRUE(ClipPlaying("anim01"));
    EXPECT_TRUE(effect->isPlaying());
    Quiet();
    Touch(t);
    EXPECT_TRUE(ClipPlaying("anim01")) << "every contact plays";
    EXPECT_TRUE(effect->isPlaying());
}

TEST_F(PlayAnimationTriggerTest, AfterAFailAndRestartEveryEntryPlaysAgain) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    // The clip at initialisation is "anim02", unlike the "anim01" of the entry at -10, so the
    // checks can tell the two sources apart. The record is changed before InitLevel because the
    // sensors are made there.
    t.m_data.initData = Play(0, "anim02", -1);
    t.m_data.distanceDatas->push_back({-4, Play(0, "anim02", -1)});
    InitLevel();
    RunTo(kTriggerZ);
    effect->Play();
    ASSERT_TRUE(anim->isPlaying());

    // Refresh and initialisation are called separately, not through ResetLevel, to look at the
    // stopped state before initData starts playing again.
    mapController->OnRefresh();
    EXPECT_FALSE(anim->isPlaying()) << "a reset stops every clip";
    EXPECT_FALSE(effect->isPlaying()) << "and every effect";
    EXPECT_TRUE(effect->particles().empty()) << "clearing the particles already alive";
    mapController->OnInit();
    EXPECT_TRUE(ClipPlaying("anim02")) << "initData plays again";
    Quiet();

    RunTo(kTriggerZ - 10);
    EXPECT_TRUE(ClipPlaying("anim01"));
    Quiet();
    // The added entry at -4 plays as well, so the reset has rearmed the whole list and not just
    // its first entry.
    RunTo(kTriggerZ - 4);
    EXPECT_TRUE(ClipPlaying("anim02"));
}

TEST_F(PlayAnimationTriggerTest, EntriesReachedOnTheSameFramePlayInListOrder) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    t.m_data.initData = Play(-1, std::nullopt, -1);
    // Both entries are due at -5 in one update. The marks show that each was played, and the clip
    // still running shows which came last.
    t.m_data.distanceDatas = std::vector<DistanceData>{{-5, Play(0, "anim01", -1)}, {-5, Play(0, "anim02", -1)}};
    InitLevel();
    RunTo(kTriggerZ - 6);
    EXPECT_FALSE(anim->isPlaying());
    RunTo(kTriggerZ - 5);
    EXPECT_EQ(model->localPosition(), (Vec3{1, 0, 0})) << "the first entry played";
    EXPECT_EQ(model->localScale(), (Vec3{2, 2, 2})) << "the second entry played";
    EXPECT_TRUE(ClipPlaying("anim02")) << "the second entry played last";
}

TEST_F(PlayAnimationTriggerTest, EntriesAlreadyBehindTheStartPlayOnTheFirstFrame) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    t.m_data.initData = Play(-1, std::nullopt, -1);
    t.m_data.distanceDatas = std::vector<DistanceData>{{-20, Play(0, "anim01", -1)}, {3, Play(0, "anim02", 0)}};
    InitLevel();
    // The very first update is already at distance 5, beyond both -20 and 3. Entries passed
    // without a frame in between are not skipped; they play together in list order, so "anim02" is
    // the one left running.
    RunTo(kTriggerZ + 5);  // the run starts past both
    EXPECT_EQ(model->localPosition(), (Vec3{1, 0, 0}));
    EXPECT_EQ(model->localScale(), (Vec3{2, 2, 2}));
    EXPECT_TRUE(ClipPlaying("anim02"));
    EXPECT_TRUE(effect->isPlaying());
}

TEST_F(PlayAnimationTriggerTest, EntryWithNothingToPlayGetsNoSensorEvenIfItsChildTurnsUpLater) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    t.m_data.animObjNames = std::vector<std::string>{"model", "late"};
    // Neither entry has anything to play at initialisation. The first points at the child "late",
    // which does not exist yet; the second finds the model but has an empty clip name and an
    // effect index beyond the list.
    t.m_data.distanceDatas = std::vector<DistanceData>{{-10, Play(1, "anim01", -1)}, {-10, Play(0, "", 7)}};
    InitLevel();
    // Each entry keeps its place in the sensor list even when it gets no sensor, so the sensor and
    // the entry at one index still belong together.
    ASSERT_EQ(t._distancSensores.size(), 2u);
    EXPECT_FALSE(t._distancSensores[0].has_value());
    EXPECT_FALSE(t._distancSensores[1].has_value());

    GameObject& late = Object("late", &t.gameObject());
    Animation& lateAnim = late.AddComponent<Animation>();
    lateAnim.clips = {MarkingClip("anim01", AnimProperty::LocalPosition, {3, 0, 0})};
    // Fills slot 1 with the new clip player but makes no sensors. Those were decided at
    // initialisation, so running past -10 still plays nothing.
    t.FindObjects();  // as the authoring tool's edit hook would
    ASSERT_EQ(t.m_animations[1].Get(), &lateAnim);
    RunTo(kTriggerZ);
    EXPECT_FALSE(lateAnim.isPlaying());
}

TEST_F(PlayAnimationTriggerTest, EffectIndexOutsideTheListPlaysOnlyTheClip) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    t.m_data.triggerData = Play(0, "anim01", -1);
    InitLevel();
    // Initialisation has just played effect 0, so it must be stopped before its silence can say
    // anything about the contact.
    Quiet();
    Touch(t);
    EXPECT_TRUE(ClipPlaying("anim01"));
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(PlayAnimationTriggerTest, PlayRecordIndexRules) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    // Slot 1 names a child without a clip player or effect; slot 2 an empty name.
    Object("bare", &t.gameObject());
    t.m_data.animObjNames = std::vector<std::string>{"model", "bare", ""};
    t.m_data.effectObjNames = std::vector<std::string>{"effect", "bare", "missing"};
    // Looks the children up without initialising the level, so nothing plays. Names that lead to
    // no usable component still take a slot, which keeps the arrays as long as the name lists.
    t.FindObjects();
    ASSERT_EQ(t.m_animations.size(), 3u);
    ASSERT_EQ(t.m_effects.size(), 3u);

    struct Case {
        PlayData play;
        bool anim, effect;
    };
    // An index must lie inside the array and its slot must be filled: 1 and 2 fail on empty slots,
    // 3 on the array's length. A clip also needs a non-empty name, but the name is not looked up,
    // so "not a clip" still counts as playable.
    const std::vector<Case> cases = {
        {Play(0, "anim01", 0), true, true},      {Play(0, "", 0), false, true},
        {Play(0, std::nullopt, 0), false, true}, {Play(-1, "anim01", -1), false, false},
        {Play(1, "anim01", 1), false, false},    {Play(2, "anim01", 2), false, false},
        {Play(3, "anim01", 3), false, false},    {Play(0, "not a clip", 5), true, false},
    };
    // The out values must be written whatever the answer.
    GameObject& stale = Object("stale");
    Animation& staleAnim = stale.AddComponent<Animation>();
    ParticleSystem& staleEffect = stale.AddComponent<ParticleSystem>();
    for (const Case& c : cases) {
        // Starts from valid but wrong pointers, so a refusal that left its out value untouched
        // would be caught; it has to become null.
        Animation* a = &staleAnim;
        ParticleSystem* e = &staleEffect;
        EXPECT_EQ(t.IsCanPlayAnim(c.play, a), c.anim) << c.play.animObjIndex;
        EXPECT_EQ(a, c.anim ? anim : nullptr) << c.play.animObjIndex;
        EXPECT_EQ(t.IsCanPlayEffect(c.play, e), c.effect) << c.play.effectObjIndex;
        EXPECT_EQ(e, c.effect ? effect : nullptr) << c.play.effectObjIndex;
    }
}

TEST_F(PlayAnimationTriggerTest, PlayingAnEffectPlaysItsChildEffectsAndStoppingClearsThem) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    ParticleSystem& spark = Object("spark", &effect->gameObject()).AddComponent<ParticleSystem>();
    spark.burstCount = 3;
    // Silences initialisation, so that the child effect is idle until the contact and its first
    // play can only come from there.
    t.m_data.initData = Play(-1, std::nullopt, -1);
    InitLevel();
    EXPECT_FALSE(spark.isPlaying());
    Touch(t);
    EXPECT_TRUE(spark.isPlaying());
    EXPECT_FALSE(spark.particles().empty());
    // Called directly, without a level reset. It has to reach the child effect too and remove the
    // particles already alive, not just stop new ones.
    t.StopAllPlayData();
    EXPECT_FALSE(spark.isPlaying());
    EXPECT_TRUE(spark.particles().empty());
}

TEST_F(PlayAnimationTriggerTest, NameListsFillTheArraysIndexForIndex) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    GameObject& holder = Object("holder", &t.gameObject());
    Animation& deep = Object("deep", &holder).AddComponent<Animation>();
    // A name is a path from the trigger's object, so "holder/deep" reaches the grandchild and
    // plain "deep" does not. The failed name leaves slot 1 empty instead of moving "model" up from
    // index 2.
    t.m_data.animObjNames = std::vector<std::string>{"holder/deep", "deep", "model"};
    t.FindObjects();
    ASSERT_EQ(t.m_animations.size(), 3u);
    EXPECT_EQ(t.m_animations[0].Get(), &deep);
    EXPECT_FALSE(t.m_animations[1]) << "a grandchild's own name does not find it";
    EXPECT_EQ(t.m_animations[2].Get(), anim);
}

TEST_F(PlayAnimationTriggerTest, AbsentNameListsKeepTheArraysSetInTheScene) {
    TriggerBoxPlayAnimation& t = Trigger<TriggerBoxPlayAnimation>("PlayAnim", {0, 0, kTriggerZ});
    GameObject& elsewhere = Object("Elsewhere");
    Animation& a = elsewhere.AddComponent<Animation>();
    a.clips = {MarkingClip("anim01", AnimProperty::LocalPosition, {1, 0, 0})};
    ParticleSystem& e = elsewhere.AddComponent<ParticleSystem>();
    t.m_animations = {Ref<Animation>(&a)};
    t.m_effects = {Ref<ParticleSystem>(&e)};
    // An absent list is not the same as an empty slot: the lookup leaves the arrays as the scene
    // filled them, and index 0 in the play records then refers to those components.
    t.m_data.animObjNames.reset();
    t.m_data.effectObjNames.reset();
    InitLevel();
    EXPECT_EQ(t.m_animations.size(), 1u);
    EXPECT_TRUE(e.isPlaying()) << "initData plays the scene's effect 0";
    RunTo(kTriggerZ - 10);
    EXPECT_TRUE(a.IsPlaying("anim01"));
}

TEST_F(PlayAnimationTriggerTest, RecordWithoutListsOrArraysIsHarmless) {
    TriggerBoxPlayAnimation& t = Trigger<TriggerBoxPlayAnimation>("PlayAnim", {0, 0, kTriggerZ});
    // A bare record, unlike the one from DefaultValue, has no name lists and no distance entries.
    // Initialisation, frame updates, contact and reset must all get through without them.
    t.m_data = TriggerBoxPlayAnimation::Data{};
    InitLevel();
    EXPECT_TRUE(t._distancSensores.empty());
    RunTo(kTriggerZ - 2);
    // The distance is the role's z minus the trigger's, 48 - 50 = -2, and is kept up to date even
    // with no entries to compare it with.
    EXPECT_FLOAT_EQ(t.m_currentDistance, -2);
    Touch(t);
    ResetLevel();
    EXPECT_TRUE(t.m_animations.empty());
}

TEST_F(PlayAnimationTriggerTest, ReplacedRecordWithMoreEntriesDoesNotReadPastTheSensors) {
    TriggerBoxPlayAnimation& t = PlaceDefault();
    InitLevel();
    TriggerBoxPlayAnimation::Data longer = TriggerBoxPlayAnimation::Data::DefaultValue();
    longer.distanceDatas->push_back({-20, Play(0, "anim02", -1)});
    // Replaces the record after the sensors were made, so the list of entries is now longer than
    // the list of sensors. The update must not use an index beyond the sensors.
    t.Read({&TriggerBoxPlayAnimation::Data::Reflect(), &longer});
    Quiet();
    // -15 is past the new entry at -20 but still short of the default one at -10, so any clip
    // heard here could only come from the new entry.
    RunTo(kTriggerZ - 15);
    EXPECT_FALSE(anim->isPlaying()) << "the new entry has no sensor until the next initialisation";
    // Initialisation makes the sensors afresh from the replaced record, so the same run to -15 now
    // plays the new entry.
    ResetLevel();
    Quiet();
    RunTo(kTriggerZ - 15);
    EXPECT_TRUE(ClipPlaying("anim02"));
}
