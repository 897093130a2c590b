// `hopbeat-author level check`: the invariants the game and the map export
// rely on (errors) and design lints (warnings), each naming the scene file
// and the JSON pointer of the object or field at fault.
#pragma once

#include <optional>
#include <string>

#include "leveltools/LevelMessage.h"

struct CheckOptions {
    // A tap the layout demands that cannot fall within this of a beat is linted.
    double beatToleranceMs = 50;
    // Override the music recipe's tempo and offset.
    std::optional<double> tempo;
    std::optional<double> offset;
};

LevelMessages CheckLevel(const std::string& sceneFile, const CheckOptions& options = {});

// The path as the lints see it (ground, gaps, pads, tap windows), one line each.
std::string DescribeLayout(const std::string& sceneFile);
