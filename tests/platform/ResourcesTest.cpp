/*
 * Checks how resource paths are confined and how a mounted folder takes over one leading name. The
 * content root and mounts are static state shared by the whole process, so the mount test puts
 * back what it changed.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "support/TempFolder.h"

TEST(Resources, RefusesPathsThatLeaveTheContentRoot) {
    // The empty path is refused too, not read as the root.
    const char* bad[] = {"/etc/passwd", "../secret", "ExcelData/../../x", "a/..", "C:/x", "a\\b", ""};
    for (const char* p : bad) {
        CaptureLog log;
        EXPECT_TRUE(Resources::CheckPath(p).has_value()) << p;
        EXPECT_FALSE(Resources::LoadBytes(p).has_value()) << p;
        // CheckPath and LoadBytes together leave one log line, so a refusal isn't reported twice.
        ASSERT_EQ(log.lines.size(), 1u) << p;
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find("refused"), std::string::npos);
    }
    EXPECT_FALSE(Resources::CheckPath("ExcelData/Levels_table").has_value());
    // Two dots inside a longer name are no parent step.
    EXPECT_FALSE(Resources::CheckPath("a..b/c").has_value());
}

TEST(Resources, AMountedFolderAnswersForItsNameOnly) {
    TempFolder content, songs;
    TempFolder::WriteText(content / "song.txt", "shipped");
    std::filesystem::create_directories(songs / "levels");
    TempFolder::WriteText(songs / "levels" / "a.json", "mine");
    auto previous = Resources::ContentRoot();
    Resources::SetContentRoot(content.Path());
    Resources::Mount("Songs", songs.Path());
    EXPECT_EQ(Resources::LoadText("Songs/levels/a", ".json"), "mine");
    EXPECT_TRUE(Resources::Exists("Songs/levels/a", ".json"));
    EXPECT_EQ(Resources::LoadText("song.txt"), "shipped");
    // The mount's own checks: nothing climbs out of it either.
    {
        CaptureLog log;
        // Collapsed, this path would be song.txt, which exists in the content root; it is still
        // refused.
        EXPECT_FALSE(Resources::LoadText("Songs/../song.txt"));
        EXPECT_TRUE(
            log.Contains("resource path \"Songs/../song.txt\" refused: the path climbs out of the content root"));
    }
    // An empty path removes the mount.
    Resources::Mount("Songs", {});
    EXPECT_FALSE(Resources::Exists("Songs/levels/a", ".json"));
    Resources::SetContentRoot(previous);
}
