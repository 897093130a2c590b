#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Resources.h"

TEST(Resources, RefusesPathsThatLeaveTheContentRoot) {
    const char* bad[] = {"/etc/passwd", "../secret", "ExcelData/../../x", "a/..", "C:/x", "a\\b", ""};
    for (const char* p : bad) {
        CaptureLog log;
        EXPECT_TRUE(Resources::CheckPath(p).has_value()) << p;
        EXPECT_FALSE(Resources::LoadBytes(p).has_value()) << p;
        ASSERT_EQ(log.lines.size(), 1u) << p;
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find("refused"), std::string::npos);
    }
    EXPECT_FALSE(Resources::CheckPath("ExcelData/Levels_table").has_value());
    EXPECT_FALSE(Resources::CheckPath("a..b/c").has_value());
}
