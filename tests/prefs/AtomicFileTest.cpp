#include <gtest/gtest.h>

#include <algorithm>

#include "platform/AtomicFile.h"
#include "support/TempFolder.h"

TEST(AtomicFile, WritesExactBytesAndReplacesWithoutLeftovers) {
    TempFolder dir;
    const auto file = dir / "data.bin";
    const std::string first("one\0two\nthree", 13);
    ASSERT_EQ(AtomicFile::Write(file, first), std::nullopt);
    EXPECT_EQ(TempFolder::ReadText(file), first);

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
        const auto target = dir.Path() / c.target;

        auto first = AtomicFile::Write(target, "new");
        ASSERT_TRUE(first.has_value());
        EXPECT_NE(first->find(c.expected), std::string::npos) << *first;
        auto second = AtomicFile::Write(target, "new");
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(*first, *second);

        EXPECT_EQ(TempFolder::ReadText(dir / "blocker"), "old");
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "occupied" / "inside"));
        auto names = dir.OtherNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"blocker", "occupied"}));
    }
}
