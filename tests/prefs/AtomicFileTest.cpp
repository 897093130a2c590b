/*
 * Exercises AtomicFile::Write against real folders on disk. The call returns no value on success
 * and an error text on failure, so a test compares the result with std::nullopt and then inspects
 * the disk. Beyond the content, the tests check what surrounds it: stray names in the folder,
 * permission bits, symlinks and folders made on the way. TempFolder provides the folder to work
 * in.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/AtomicFile.h"
#include "support/TempFolder.h"

TEST(AtomicFile, WritesExactBytesAndReplacesWithoutLeftovers) {
    TempFolder dir;
    const auto file = dir / "data.bin";
    // The length is given because a plain literal would end at the NUL and test just "one": 3 + 1
    // + 3 + 1 + 5 = 13 bytes.
    const std::string first("one\0two\nthree", 13);
    ASSERT_EQ(AtomicFile::Write(file, first), std::nullopt);
    EXPECT_EQ(TempFolder::ReadText(file), first);

    // Seven bytes replace thirteen, so an overwrite that failed to truncate would leave six old
    // bytes behind.
    const std::string second = "shorter";
    ASSERT_EQ(AtomicFile::Write(file, second), std::nullopt);
    EXPECT_EQ(TempFolder::ReadText(file), second);

    ASSERT_EQ(AtomicFile::Write(file, ""), std::nullopt);
    EXPECT_EQ(TempFolder::ReadText(file), "");
    EXPECT_TRUE(dir.OtherNames("data.bin").empty());
}

TEST(AtomicFile, CreatesMissingFolders) {
    TempFolder dir;
    const auto file = dir.Path() / "a" / "b" / "c" / "data.txt";
    ASSERT_EQ(AtomicFile::Write(file, "x"), std::nullopt);
    EXPECT_EQ(TempFolder::ReadText(file), "x");
}

// Each failure keeps the old content, leaves no temporary file, and reports
// the same text every time so callers can tell one cause from another.
TEST(AtomicFile, FailuresNameTheStepAndKeepTheOldFile) {
    struct Case {
        const char* name;
        const char* target;    // inside the test folder
        const char* expected;  // part of the error text
    };
    const Case cases[] = {
        {"folder is a file", "blocker/data.txt", "cannot create folder"},
        {"target is a folder", "occupied", "cannot replace"},
        {"no file name", "sub/", "no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        TempFolder::WriteText(dir / "blocker", "old");
        std::filesystem::create_directories(dir.Path() / "occupied" / "inside");
        // "sub/" gives a path whose file name is empty.
        const auto target = dir.Path() / c.target;

        auto first = AtomicFile::Write(target, "new");
        ASSERT_TRUE(first.has_value());
        EXPECT_NE(first->find(c.expected), std::string::npos) << *first;
        auto second = AtomicFile::Write(target, "new");
        ASSERT_TRUE(second.has_value());
        // Comparing whole texts rules out anything that varies per attempt, such as a temporary
        // file's name.
        EXPECT_EQ(*first, *second);

        EXPECT_EQ(TempFolder::ReadText(dir / "blocker"), "old");
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "occupied" / "inside"));
        auto names = dir.OtherNames();
        std::sort(names.begin(), names.end());
        // "sub" is absent too: the missing file name has to be noticed before any folder is
        // created.
        EXPECT_EQ(names, (std::vector<std::string>{"blocker", "occupied"}));
    }
}

TEST(AtomicFile, KeepsTheFilesModeAndNewFilesFollowTheUmask) {
    TempFolder dir;
    const auto file = dir / "keys.xml";
    // Under the common umask 022 a new file gets 0644, which is none of these, so the mode must
    // come from the replaced file.
    for (auto mode : {0600, 0640, 0604}) {
        TempFolder::WriteText(file, "old");
        std::filesystem::permissions(file, static_cast<std::filesystem::perms>(mode));
        ASSERT_EQ(AtomicFile::Write(file, "new"), std::nullopt);
        EXPECT_EQ(TempFolder::ReadText(file), "new");
        EXPECT_EQ(static_cast<int>(std::filesystem::status(file).permissions()), mode);
    }
    // The umask belongs to the whole process, and a failed ASSERT returns at once. The results are
    // therefore checked after it is restored. 0666 without 077 is 0600, and without 022 it is
    // 0644.
    const mode_t before = ::umask(077);
    const auto fresh = dir / "fresh.json";
    auto error = AtomicFile::Write(fresh, "x");
    ::umask(022);
    auto open = dir / "open.json";
    auto error2 = AtomicFile::Write(open, "x");
    ::umask(before);
    ASSERT_EQ(error, std::nullopt);
    ASSERT_EQ(error2, std::nullopt);
    EXPECT_EQ(static_cast<int>(std::filesystem::status(fresh).permissions()), 0600);
    EXPECT_EQ(static_cast<int>(std::filesystem::status(open).permissions()), 0644);
}

TEST(AtomicFile, WritesThroughASymlinkAndRefusesADanglingOne) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "real");
    const auto target = dir / "real" / "prefs.json";
    TempFolder::WriteText(target, "old");
    const auto link = dir / "link.json";
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(AtomicFile::Write(link, "new"), std::nullopt);
    // Renaming a new file onto the link's own path would have replaced the link and left the
    // target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempFolder::ReadText(target), "new");
    EXPECT_EQ(dir.OtherNames("real").size(), 1u);

    const auto dangling = dir / "dangling.json";
    std::filesystem::create_symlink(dir / "nowhere" / "x.json", dangling);
    auto error = AtomicFile::Write(dangling, "x");
    ASSERT_NE(error, std::nullopt);
    EXPECT_NE(error->find(dangling.string()), std::string::npos) << *error;
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    // Missing folders are created for a plain path, but not for the target of a dangling link.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}
