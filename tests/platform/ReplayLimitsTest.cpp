/*
 * Feeds small JSON runs to Replay::Parse and checks which it refuses and in what words. The table
 * holds runs that must fail, each with a piece of the expected message. A last run sits exactly on
 * the upper limit and must parse, so the check can't tighten unnoticed.
 */
#include <gtest/gtest.h>

#include "platform/Replay.h"

// Every fault names the file; numbers a run cannot reach are refused rather
// than overflowing later arithmetic.
TEST(ReplayLimits, OutOfRangeNumbersAreErrorsNamingTheFile) {
    // In the dt case, 10 and 12 steps of 0.008333333 s are frames 5 and 6 at 1/60 s, too close
    // together for two presses.
    const struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"endFrame": 1e400})", "not valid JSON"},
        {R"({"endFrame": 9223372036854775807, "presses": [{"frame": 9223372036854775806}, {"frame": 9223372036854775807}]})",
         "/endFrame: expected a frame number"},
        {R"({"endFrame": 18446744073709551615})", "/endFrame: expected a frame number"},
        {R"({"endFrame": 100, "presses": [{"frame": 9223372036854775807}]})", "/presses/0: a press needs"},
        {R"({"endFrame": 100, "presses": [{"frame": 18446744073709551615}]})", "/presses/0: a press needs"},
        {R"({"endFrame": 100, "presses": [{"frame": 5, "canvas": [1e39, 0]}]})", "/presses/0/canvas"},
        {R"({"endFrame": 100, "presses": [{"frame": 0}]})", "/presses/0: a press needs"},
        {R"({"endFrame": 100, "dt": 0.008333333, "presses": [{"frame": 10}, {"frame": 12}]})",
         "/presses: presses at frames 5 and 6 overlap on steps of 1/60 s"},
        {R"({"endFrame": 100, "presses": [{"frame": 5, "release": 18446744073709551615}]})", "/presses/0/release"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The error string starts empty for each case, so stale text can't match.
        EXPECT_FALSE(Replay::Parse(c.text, "runs/odd.json", &error)) << c.text;
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(error.rfind("runs/odd.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    // Presses two frames apart are accepted, and the last may fall on endFrame itself.
    auto edge = Replay::Parse(R"({"endFrame": 1000000000, "presses": [{"frame": 999999998}, {"frame": 1000000000}]})",
                              "edge.json", &error);
    ASSERT_TRUE(edge) << error;
    EXPECT_EQ(edge->presses.back().frame, Replay::kMaxFrame);
}
