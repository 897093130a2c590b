// A replay: primary-pointer presses by frame, played on a fixed step.
//
//   {"scene": "Level1", "endFrame": 1500, "dt": 0.016666667,
//    "prefs": {"CurrentLevelNum": 0},
//    "presses": [{"frame": 200, "canvas": [0, -250]}, {"frame": 320}]}
//
// A press with "canvas" presses at that point of the UI's reference canvas
// (origin at the centre, +y up), the way a player clicks a button; without it,
// a plain tap. Each press is released on the following frame.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

struct ReplayPress {
    long long frame = 0;
    std::optional<Vec2> canvas;
};

struct Replay {
    // The last frame a replay may name: over 190 days at 60 frames a second,
    // far below where frame arithmetic could overflow.
    static constexpr long long kMaxFrame = 1'000'000'000;

    std::string scene;  // the level it was made for (informational)
    long long endFrame = 0;
    double dt = 1.0 / 60.0;
    std::map<std::string, int> prefs;  // applied before start-up
    std::vector<ReplayPress> presses;  // by ascending frame

    // Reads a replay file; on a fault returns empty and sets `error` to a text
    // naming the file and what is wrong.
    static std::optional<Replay> Load(const std::string& file, std::string* error);
    static std::optional<Replay> Parse(const std::string& text, const std::string& fileName, std::string* error);
};
