// The shipped content holds together: every level table row names a scene
// that loads without a fault.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "tables/Levels_tableModel.h"

// Ids 1 and 10000 must both turn up, in whatever order the rows come.
TEST(ShippedContent, EveryLevelRowNamesASceneThatLoads) {
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    Levels_tableModel table;
    const auto& rows = table.GetAllElements();
    ASSERT_GE(rows.size(), 4u);
    bool login = false, first = false;
    for (const auto& row : rows) {
        login = login || row->id == 1;
        first = first || row->id == 10000;
        // Each row gets its own log and world, so what one level logs or loads cannot count
        // against the next.
        CaptureLog log;
        World world;
        EXPECT_TRUE(world.scenes().LoadSceneNow(row->levelName.str())) << "row " << row->id << ": " << row->levelName;
        // A true result is not enough: a line logged as Error during the load fails the row too.
        for (const auto& line : log.lines)
            EXPECT_NE(line.level, LogLevel::Error) << "row " << row->id << ": " << line.text;
    }
    EXPECT_TRUE(login);
    EXPECT_TRUE(first);
}
