/*
 * Feeds distances to a sensor and checks when it fires. A window has a start and an end, both
 * inside it, and the type decides whether the sensor fires one time or for as long as the distance
 * stays in the window. The sensor remembers what it has seen, so each list of cases is a sequence
 * and not a set of separate checks.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "motion/DistancSensore.h"

namespace {
// The sensor is passed by reference and keeps its state from case to case. Pass false for
// stayFollowsResult once a Once sensor may have fired: isTriggerStay then stays true while Run
// returns false.
void ExpectRuns(DistancSensore& s, const std::vector<std::pair<float, bool>>& cases, bool stayFollowsResult) {
    for (auto [c, fires] : cases) {
        EXPECT_EQ(s.Run(c), fires) << "distance " << c;
        if (stayFollowsResult) {
            EXPECT_EQ(s.isTriggerStay(), fires) << "distance " << c;
        }
    }
}
}  // namespace

TEST(DistancSensore, OneDistanceOnceFiresOnlyOnce) {
    DistancSensore s(5);
    EXPECT_EQ(s.type(), DistancSensoreType::Once);
    EXPECT_EQ(s.endDistance(), std::numeric_limits<float>::max());
    EXPECT_FALSE(s.isTriggerStay());
    ExpectRuns(s, {{4, false}, {5, true}, {6, false}, {1000, false}}, false);
    EXPECT_TRUE(s.isTriggerStay());
    // Leaving and coming back does not re-arm it.
    ExpectRuns(s, {{0, false}, {5, false}}, false);
}

// Overshooting to 4.5 does not use up the single shot. Coming back to 4, the end of the window,
// still fires.
TEST(DistancSensore, OnceDoesNotFireOutsideAClosedWindow) {
    DistancSensore s(2, 4);
    ExpectRuns(s, {{1, false}, {4.5f, false}}, true);
    ExpectRuns(s, {{4, true}, {3, false}}, false);
}

TEST(DistancSensore, ContinuedFollowsTheWindow) {
    DistancSensore s(2, 4, DistancSensoreType::Continued);
    ExpectRuns(s, {{1, false}, {2, true}, {3, true}, {4, true}, {4.5f, false}, {3, true}}, true);
}

TEST(DistancSensore, ContinuedOneDistanceIsOpenEnded) {
    DistancSensore s(5, DistancSensoreType::Continued);
    ExpectRuns(s, {{4, false}, {5, true}, {1e30f, true}, {std::numeric_limits<float>::max(), true}}, true);
}

// A type outside the enum never fires, even at distances inside the window.
TEST(DistancSensore, UnknownTypeNeverFires) {
    DistancSensore s(0, 10, static_cast<DistancSensoreType>(5));
    ExpectRuns(s, {{5, false}, {0, false}}, true);
}

// Without an end distance the end is the largest float, which no finite distance exceeds. With
// one, the end itself does not count as beyond.
TEST(DistancSensore, BeyondFarthestDistance) {
    DistancSensore open(5);
    for (float c : {-1e30f, 0.0f, 5.0f, 1e30f, std::numeric_limits<float>::max()})
        EXPECT_FALSE(open.IsBeyondFarthestDistance(c)) << c;
    DistancSensore closed(2, 4);
    EXPECT_FALSE(closed.IsBeyondFarthestDistance(4));
    EXPECT_TRUE(closed.IsBeyondFarthestDistance(4.01f));
}
