// A test run leaves nothing in the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

TEST(TempLeftovers, AGameTestRunLeavesNoFolderBehind) {
    if (std::getenv("HOPBEAT_LEFTOVER_CHILD")) GTEST_SKIP() << "already the child run";
    TempFolder tmp;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // A quick test that starts the game and writes files through TempPath.
    const std::string command = "HOPBEAT_LEFTOVER_CHILD=1 TMPDIR='" + tmp.Path().string() + "' '" + self +
                                "' --gtest_filter=HeadlessGame.PrefOptionIsStoredBeforeStartUp >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(tmp.OtherNames(), std::vector<std::string>{});
}
