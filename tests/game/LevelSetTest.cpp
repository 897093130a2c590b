// The shipped level set as a whole: every brush and every trigger kind is
// played somewhere, and each level's length and song fit together.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "play/BaseElement.h"
#include "play/BaseTriggerBox.h"
#include "play/BrushsManager.h"
#include "play/PlayerController.h"
#include "play/TriggerBoxWin.h"
#include "tables/Levels_tableModel.h"

namespace {
// Also points Resources at the shipped content, which both tests rely on before they load a scene.
// Rows with an id below 10000 are skipped, and a name used by several rows is listed once, at its
// first place.
std::vector<std::string> ShippedLevels() {
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    Levels_tableModel table;
    std::vector<std::string> names;
    for (const auto& row : table.GetAllElements())
        if (row->id >= 10000 && std::find(names.begin(), names.end(), row->levelName) == names.end())
            names.push_back(row->levelName.str());
    return names;
}

// Starts at the base of t, so BaseTriggerBox itself does not count as a kind, only types derived
// from it at any depth. A null t gives false.
bool IsTriggerKind(const TypeDesc* t) {
    for (const TypeDesc* b = t ? t->base : nullptr; b; b = b->base)
        if (b == &BaseTriggerBox::Reflect()) return true;
    return false;
}
}  // namespace

TEST(LevelSet, EveryBrushAndEveryTriggerKindIsUsedInSomeLevel) {
    const auto levels = ShippedLevels();
    ASSERT_GE(levels.size(), 8u);
    std::set<std::pair<int, int>> brushesUsed;  // (element kind, brush id)
    std::set<std::string> triggersUsed;
    for (const std::string& level : levels) {
        // Declared before the world so that it is destroyed after it and still present while the
        // world is torn down.
        CaptureLog log;
        World world;
        ASSERT_TRUE(world.scenes().LoadSceneNow(level)) << level;
        for (BaseElement* e : world.FindObjectsOfType<BaseElement>(true)) {
            // Brushes are looked up per kind below, so the id is stored with its kind; the same id
            // under two kinds stays two entries.
            brushesUsed.insert({static_cast<int>(e->GetTileObjectType()), e->m_id});
            if (IsTriggerKind(e->Type())) triggersUsed.insert(e->Type()->name);
        }
    }
    // Gathers every unused brush and trigger, so one failure names them all.
    std::string missing;
    std::size_t brushes = 0;
    // The counter is raised in the if's first part, before the test, so used and unused brushes
    // both count.
    for (TileObjectType kind :
         {TileObjectType::Tile, TileObjectType::Enemy, TileObjectType::Midground, TileObjectType::Trigger})
        for (const auto& [id, brush] : BrushsManager::GetBrushDatasByType(kind))
            if (++brushes; !brushesUsed.count({static_cast<int>(kind), id}))
                missing += " brush " + brush.m_resourcesPath;
    std::size_t kinds = 0;
    for (const TypeDesc* t : ComponentRegistry::All())
        if (IsTriggerKind(t)) {
            ++kinds;
            if (!triggersUsed.count(t->name)) missing += " trigger " + t->name;
        }
    // These lower bounds keep the test from passing on empty lists, where nothing could be
    // missing.
    EXPECT_GE(brushes, 24u);
    EXPECT_GE(kinds, 9u);
    EXPECT_EQ(missing, "") << "not used in any shipped level:" << missing;
}

// Each level runs one to three minutes to its goal, and its song goes on a
// little past it: the outro plays under the win.
TEST(LevelSet, EachLevelRunsOneToThreeMinutesAndItsSongOutlastsTheGoal) {
    for (const std::string& level : ShippedLevels()) {
        CaptureLog log;
        World world;
        ASSERT_TRUE(world.scenes().LoadSceneNow(level)) << level;
        const auto wins = world.FindObjectsOfType<TriggerBoxWin>(true);
        const auto players = world.FindObjectsOfType<PlayerController>(true);
        const auto sources = world.FindObjectsOfType<AudioSource>(true);
        // Exactly one of each is required, since the code below takes element 0 and the length
        // would be ambiguous with two goals or players.
        ASSERT_EQ(wins.size(), 1u) << level;
        ASSERT_EQ(players.size(), 1u) << level;
        ASSERT_EQ(sources.size(), 1u) << level;
        // Distance over speed, taking the run to start at z 0 and keep one speed: a goal at z 800
        // with speed 8 would give 100 seconds.
        const double seconds = wins[0]->transform().position().z / players[0]->m_speed;
        EXPECT_GE(seconds, 60) << level;
        EXPECT_LE(seconds, 180) << level;
        auto clip = AudioClip::Load(sources[0]->clipPath);
        ASSERT_TRUE(clip) << level << ": " << sources[0]->clipPath;
        // The song must last at least two seconds beyond the goal, so a 100 second run needs a
        // clip of 102 or more.
        EXPECT_GE(clip->length - seconds, 2.0) << level << ": the song ends before the goal";
    }
}
